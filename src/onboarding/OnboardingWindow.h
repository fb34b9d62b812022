#pragma once

#include <functional>
#include <memory>

namespace veskaro {

class OnboardingModel;

// The guide's window as its controller drives it: 940 × 620, titled "VESKARO Voice のはじめかた", always
// light, showing the guide over the model it was made with. Nothing here fails visibly: without a
// display it shows nothing. Main thread.
class OnboardingWindow {
public:
    virtual ~OnboardingWindow() = default;
    // On screen, in front of the other windows, as the key window.
    virtual void present() = 0;
    // As its close button does: it goes off screen and the window's close callback runs.
    virtual void close() = 0;
    virtual bool isVisible() const = 0;
    // It has the keyboard focus of the desktop.
    virtual bool isKey() const = 0;
    virtual int screenCount() const = 0;
    // Moves the window's centre to the middle of that screen's visible frame; an index outside the
    // screens does nothing.
    virtual void centreOnScreen(int index) = 0;
};

// Makes the one guide window, over the model; `willClose` runs whenever it closes, in any way.
using OnboardingWindowFactory
    = std::function<std::unique_ptr<OnboardingWindow>(OnboardingModel& model, std::function<void()> willClose)>;

} // namespace veskaro
