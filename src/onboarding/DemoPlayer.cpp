#include "onboarding/DemoPlayer.h"

#include "bar/HUD.h"
#include "bar/VoiceHUDLayout.h"
#include "onboarding/DemoClock.h"
#include "onboarding/DemoScript.h"
#include "platform/MotionPreference.h"

namespace veskaro {

namespace {

VoiceHUDPhase hudPhase(DemoBarPhase phase)
{
    switch (phase) {
    case DemoBarPhase::idle:
        return VoiceHUDPhase::idle;
    case DemoBarPhase::recording:
        return VoiceHUDPhase::recording;
    case DemoBarPhase::processing:
        return VoiceHUDPhase::processing;
    case DemoBarPhase::done:
        return VoiceHUDPhase::done;
    case DemoBarPhase::canceled:
        break;
    }
    return VoiceHUDPhase::warning;
}

} // namespace

DemoPlayer::DemoPlayer(DemoScenario scenario)
    : scenario_(scenario)
    , frame_(DemoScript::frame(0, scenario))
{
    hud_.demo = true;
    startedAt_ = platform::uptime();
    double first = 0;
    if (DemoClock::frozen)
        first = *DemoClock::frozen;
    else if (platform::reduceMotion())
        first = stillTime(scenario);
    apply(first);
}

DemoPlayer::~DemoPlayer() { stop(); }

void DemoPlayer::start()
{
    if (timer_ || DemoClock::frozen || platform::reduceMotion())
        return;
    startedAt_ = platform::uptime();
    // The player cancels its timer before it goes, so the tick never outlives it.
    timer_ = platform::mainQueue().scheduleRepeating(tickInterval, [this] { apply(platform::uptime() - startedAt_); });
}

void DemoPlayer::stop()
{
    if (!timer_)
        return;
    timer_->cancel();
    timer_.reset();
}

void DemoPlayer::apply(double seconds)
{
    time_ = seconds;
    DemoFrame next = DemoScript::frame(seconds, scenario_);
    if (next != frame_)
        frame_ = std::move(next);
    const VoiceHUDPhase phase = hudPhase(frame_.bar);
    if (hud_.phase() != phase) {
        const bool warning = phase == VoiceHUDPhase::warning;
        const std::string message = warning ? canceledMessage : "";
        hud_.setPhase(phase);
        hud_.setMessage(message);
        hud_.setTint(warning ? HUD::warnColor() : HUD::successColor());
        const VoiceHUDSize size = VoiceHUDLayout::size(phase, message, maximumBarWidth);
        hud_.setWidth(size.width);
        hud_.setHeight(size.height);
    }
    if (phase == VoiceHUDPhase::recording)
        hud_.setLevels(DemoScript::levels(seconds, static_cast<int>(VoiceHUDModel::levelCount)));
    hud_.setHandsFree(frame_.handsFree);
    hud_.setAttention(frame_.attention);
    if (onChange)
        onChange();
}

} // namespace veskaro
