#pragma once

#include "bar/VoiceHUDModel.h"
#include "bar/VoiceHUDPresenter.h"
#include "platform/Color.h"
#include "platform/Dispatch.h"
#include "platform/KeyEventMonitors.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace veskaro {

// The floating bar's controller: every subsystem drives the one bar through it. It derives the phase
// from a message's colour and text, fills the model, presents or hides the window, hides by itself
// after the caller's seconds, runs the writing-mode menu and feeds the level meter.
//
// Every public operation may be called on any thread: off the main thread it posts itself to the main
// queue (doing nothing if the controller is gone by then) and returns at once.
class HUD : public std::enable_shared_from_this<HUD> {
public:
    // The application's one bar, made on first use and kept for the run.
    static HUD& shared();
    // A controller of its own, for a test; `panels` makes its window on its first presentation.
    static std::shared_ptr<HUD> create(VoiceHUDPanelFactory panels = {});

    static platform::Color accent() { return { 0.28, 0.56, 1.0, 1 }; }
    static platform::Color successColor() { return { 0.17, 0.57, 0.36, 1 }; }
    static platform::Color warnColor() { return { 1.0, 149.0 / 255, 0.0, 1 }; } // the system orange
    static platform::Color errorColor() { return { 1.0, 59.0 / 255, 48.0 / 255, 1 }; } // the system red

    // Where the window comes from. Without a factory the bar keeps its model but shows no window.
    // A window made earlier by another factory is dropped.
    void setPanelFactory(VoiceHUDPanelFactory panels);

    // A message: its phase from the colour or else the text, shown cleaned of one leading marker; gone
    // after `autoHideAfter` seconds unless something else came first, else it stays until replaced.
    void show(const std::string& text, platform::Color color = accent(), std::optional<double> autoHideAfter = {});
    void showAwaitingConfirmation(const std::string& text);
    void showDone(double autoHideAfter);
    void showIdle();
    // Back to the idle bar with the floating bar on; else the window fades out.
    void hide();
    void setAttention(bool on);
    // Applies the floating-bar setting to what is shown now.
    void refreshVisibility();
    // One input level (0 to 1) into the level meter, while recording.
    void updateLevel(double level);
    void toggleModeMenu();

    std::function<void()> onModeChanged;
    // The bar's start strip, ✕ and ↑ buttons (the model's callbacks).
    std::function<void()>& onStart() { return model_.onStart; }
    std::function<void()>& onCancel() { return model_.onCancel; }
    std::function<void()>& onFinish() { return model_.onFinish; }

    const VoiceHUDModel& model() const { return model_; }

    // What a caller asked the bar to show, reported as each public operation takes effect. The
    // application listens to none of it; the controller's tests read the bar through it.
    struct Request {
        enum class Kind { show, awaitingConfirmation, done, idle, hide };
        Kind kind;
        std::string text;
        platform::Color color;
        std::optional<double> seconds;
    };
    void setRequestObserver(std::function<void(const Request&)> observer) { requestObserver_ = std::move(observer); }

    // Fade of the window, and how long after closing the menu the window shrinks to the idle bar.
    static constexpr double fadeDuration = 0.14;
    static constexpr double menuShrinkDelay = 0.35;
    // How long after a choice the menu closes.
    static constexpr double menuCloseDelay = 0.18;
    static constexpr double levelAnimationDuration = 0.07;
    static constexpr double menuSpringResponse = 0.3;
    static constexpr double menuSpringDamping = 0.86;

private:
    HUD() = default;

    // Runs `operation` on the main thread: answers true when it had to be posted there.
    bool postedToMain(std::function<void(HUD&)> operation);
    void report(Request::Kind kind, const std::string& text, platform::Color color, std::optional<double> seconds);
    // Cancels the pending hide, counts a new display and, unless the menu opens, ends the click monitor.
    void beginDisplay(bool removeMonitor = true);
    void scheduleHide(std::optional<double> seconds);
    void displayIdle();
    void fadeOut();
    void openModeMenu();
    void closeModeMenu();
    void selectMode(const std::string& key);
    void removeOutsideClickMonitor();
    void sizeAndPresent(VoiceHUDPhase phase);
    void resizePanel(VoiceHUDPhase phase, double width, double height);
    void ensurePanel();
    void orderOut();
    std::string idleAccessibilityText() const;
    // Delays and animations as the reduce-motion setting has them now.
    static double motionDelay(double seconds);
    static VoiceHUDAnimation menuSpring();
    template <class Task> void after(double seconds, Task task);

    VoiceHUDModel model_;
    VoiceHUDPanelFactory panels_;
    std::unique_ptr<VoiceHUDPresenter> panel_;
    platform::WorkItemPtr hideWorkItem_;
    std::int64_t displayGeneration_ = 0;
    std::optional<platform::MonitorToken> outsideClickMonitor_;
    // The window faded out for `hide`: what it showed stays hidden until something new is shown.
    bool hiddenByHide_ = false;
    std::function<void(const Request&)> requestObserver_;
};

} // namespace veskaro
