#pragma once

#include "bar/VoiceHUDPresenter.h"
#include "platform/Dispatch.h"

#include <memory>

class QWidget;

namespace veskaro {

class VoiceHUDView;

// The bar's window on the desktop: a frameless top-level window that the window manager never sees
// (it cannot take the focus, so the field the user types in keeps it while the bar is clicked), kept
// above every other window, transparent around the bar, with the bar view filling it. Buttons show
// their tooltips although the window is never active.
//
// With a compositor the window is translucent: the painted shadow shows and fades move its opacity.
// Without one the window is cut to the bar's outline and its alpha changes at once; fades still
// complete after their durations. Which of the two is asked at every presentation.
class VoiceHUDPanel final : public VoiceHUDPresenter {
public:
    explicit VoiceHUDPanel(VoiceHUDModel& model);
    ~VoiceHUDPanel() override;

    std::optional<VoiceHUDRect> screenUnderPointer() override;
    void setContentSize(VoiceHUDSize size) override;
    void setOrigin(double x, double y) override;
    bool isVisible() const override;
    void setAlpha(double alpha) override;
    void orderFrontRegardless() override;
    void orderOut() override;
    void animateAlpha(double target, double seconds, std::function<void()> completion) override;

    QWidget& window() { return *window_; }
    VoiceHUDView& view() { return *view_; }
    double alpha() const { return alpha_; }
    bool compositing() const { return compositing_; }

private:
    void applyAlpha(double alpha);
    void updateShape();
    void stepFade();

    std::unique_ptr<QWidget> window_;
    VoiceHUDView* view_; // a child of the window
    bool compositing_ = true;
    double alpha_ = 1;
    double fadeFrom_ = 1;
    double fadeTo_ = 1;
    double fadeStart_ = 0;
    double fadeSeconds_ = 0;
    platform::WorkItemPtr fadeTimer_;
};

} // namespace veskaro
