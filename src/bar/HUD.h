#pragma once

#include "bar/VoiceHUDModel.h"
#include "platform/Color.h"
#include "platform/Dispatch.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veskaro {

// The floating bar's controller: every subsystem drives the one bar through it. Main thread.
class HUD {
public:
    static HUD& shared();

    static platform::Color accent() { return { 0.28, 0.56, 1.0, 1 }; }
    static platform::Color successColor() { return { 0.17, 0.57, 0.36, 1 }; }
    static platform::Color warnColor() { return { 1.0, 0.584, 0.0, 1 }; } // the system orange
    static platform::Color errorColor() { return { 1.0, 0.231, 0.188, 1 }; } // the system red

    void show(const std::string& text, platform::Color color = accent(), std::optional<double> autoHideAfter = {});
    void showAwaitingConfirmation(const std::string& text);
    void showDone(double autoHideAfter);
    void showIdle();
    void hide();
    void setAttention(bool on);
    void refreshVisibility();
    void updateLevel(double level);

    std::function<void()> onModeChanged;
    // The bar's start line, ✕ and ↑ buttons.
    std::function<void()>& onStart() { return model_.onStart; }
    std::function<void()>& onCancel() { return model_.onCancel; }
    std::function<void()>& onFinish() { return model_.onFinish; }

    // What callers asked the bar to show, in order, for inspection.
    struct Request {
        enum class Kind { show, awaitingConfirmation, done, idle, hide };
        Kind kind;
        std::string text;
        platform::Color color;
        std::optional<double> seconds;
    };
    const std::vector<Request>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }
    const VoiceHUDModel& model() const { return model_; }

private:
    HUD() = default;
    void scheduleHide(std::optional<double> seconds);

    VoiceHUDModel model_;
    platform::WorkItemPtr hideWorkItem_;
    long long displayGeneration_ = 0;
    std::vector<Request> requests_;
};

} // namespace veskaro
