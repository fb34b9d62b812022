#pragma once

#include "bar/VoiceHUDModel.h"
#include "onboarding/DemoScenario.h"
#include "platform/Dispatch.h"

#include <functional>

namespace veskaro {

// Plays one demonstration: keeps the frame and the time for its view and drives a bar model of its
// own, so that the view can embed the real bar in the scenario's imitation state. Stopped it costs
// nothing; running it ticks 30 times a second on the main queue. Main thread only.
class DemoPlayer {
public:
    // Shows the first moment at once: the frozen time, else the still time while motion is reduced,
    // else 0.
    explicit DemoPlayer(DemoScenario scenario);
    ~DemoPlayer();
    DemoPlayer(const DemoPlayer&) = delete;
    DemoPlayer& operator=(const DemoPlayer&) = delete;

    DemoScenario scenario() const { return scenario_; }
    VoiceHUDModel& hud() { return hud_; }
    const DemoFrame& frame() const { return frame_; }
    double time() const { return time_; }
    bool isRunning() const { return timer_ != nullptr; }

    // From 0 seconds; nothing while running, while the demonstrations are frozen or motion is reduced.
    void start();
    // The owning view left the screen.
    void stop();
    // Shows the moment `seconds` into the demonstration.
    void apply(double seconds);

    // After every apply: the time moved, and perhaps the frame.
    std::function<void()> onChange;

    static constexpr double tickInterval = 1.0 / 30;
    // The imitation bar's sizes are those of a screen this wide.
    static constexpr double maximumBarWidth = 380;
    static constexpr const char* canceledMessage = "録音を取り消しました（送っていません）";

private:
    DemoScenario scenario_;
    VoiceHUDModel hud_;
    DemoFrame frame_;
    double time_ = 0;
    platform::WorkItemPtr timer_;
    double startedAt_ = 0; // uptime
};

} // namespace veskaro
