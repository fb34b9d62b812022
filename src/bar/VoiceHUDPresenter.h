#pragma once

#include "bar/VoiceHUDLayout.h"

#include <functional>
#include <memory>
#include <optional>

namespace veskaro {

class VoiceHUDModel;

// A rectangle in points, origin at the top left of the virtual screen.
struct VoiceHUDRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const VoiceHUDRect&, const VoiceHUDRect&) = default;
};

// The window the bar lives in: frameless, transparent around the bar, never focused, above every other
// window. Its frame is its content. Nothing here fails visibly: without a display it shows nothing.
// Main thread.
class VoiceHUDPresenter {
public:
    virtual ~VoiceHUDPresenter() = default;

    // The visible frame (without panels and docks) of the screen under the pointer, or of the primary
    // screen when the pointer is on none; none without any screen.
    virtual std::optional<VoiceHUDRect> screenUnderPointer() = 0;
    // At once, without animation.
    virtual void setContentSize(VoiceHUDSize size) = 0;
    virtual void setOrigin(double x, double y) = 0;
    // Ordered in, whatever its alpha.
    virtual bool isVisible() const = 0;
    virtual void setAlpha(double alpha) = 0;
    // Shows the window in front of every other (full-screen ones too), whether or not this application
    // is active; the focus stays where it is.
    virtual void orderFrontRegardless() = 0;
    virtual void orderOut() = 0;
    // Moves the alpha from where it is to `target` in `seconds` (0: at once). `completion` runs on the
    // main queue once the seconds have passed, also when another animation or an order-out came between.
    virtual void animateAlpha(double target, double seconds, std::function<void()> completion) = 0;
};

// Makes the one window of a bar controller, over that controller's model.
using VoiceHUDPanelFactory = std::function<std::unique_ptr<VoiceHUDPresenter>(VoiceHUDModel& model)>;

} // namespace veskaro
