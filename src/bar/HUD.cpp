#include "bar/HUD.h"

#include <algorithm>

namespace veskaro {

namespace {

VoiceHUDPhase phaseFor(const std::string& text, const platform::Color& color)
{
    if (color == HUD::errorColor())
        return VoiceHUDPhase::error;
    if (color == HUD::warnColor())
        return VoiceHUDPhase::warning;
    if (color == HUD::successColor() || text.starts_with("✅"))
        return VoiceHUDPhase::success;
    for (const char* recording : { "聞いています", "録音中", "ハンズフリーで" })
        if (text.find(recording) != std::string::npos)
            return VoiceHUDPhase::recording;
    if (text.find("整えています") != std::string::npos)
        return VoiceHUDPhase::processing;
    return VoiceHUDPhase::message;
}

} // namespace

HUD& HUD::shared()
{
    static HUD* instance = new HUD;
    return *instance;
}

void HUD::scheduleHide(std::optional<double> seconds)
{
    if (hideWorkItem_)
        hideWorkItem_->cancel();
    hideWorkItem_.reset();
    long long generation = ++displayGeneration_;
    if (!seconds)
        return;
    hideWorkItem_ = platform::mainQueue().asyncAfter(*seconds, [this, generation] {
        if (generation == displayGeneration_)
            hide();
    });
}

void HUD::show(const std::string& text, platform::Color color, std::optional<double> autoHideAfter)
{
    requests_.push_back({ Request::Kind::show, text, color, autoHideAfter });
    model_.phase = phaseFor(text, color);
    model_.message = text;
    model_.tint = color;
    model_.accessibilityText = "VESKARO Voice、" + text;
    model_.changed();
    scheduleHide(autoHideAfter);
}

void HUD::showAwaitingConfirmation(const std::string& text)
{
    requests_.push_back({ Request::Kind::awaitingConfirmation, text, accent(), std::nullopt });
    model_.phase = VoiceHUDPhase::awaitingConfirmation;
    model_.message = text;
    model_.accessibilityText = "VESKARO Voice、" + text;
    model_.changed();
    scheduleHide(std::nullopt);
}

void HUD::showDone(double autoHideAfter)
{
    requests_.push_back({ Request::Kind::done, {}, successColor(), autoHideAfter });
    model_.phase = VoiceHUDPhase::done;
    model_.message.clear();
    model_.accessibilityText = "VESKARO Voice、入力しました";
    model_.changed();
    scheduleHide(autoHideAfter);
}

void HUD::showIdle()
{
    requests_.push_back({ Request::Kind::idle, {}, accent(), std::nullopt });
    scheduleHide(std::nullopt);
    model_.phase = VoiceHUDPhase::idle;
    model_.message.clear();
    std::fill(model_.levels.begin(), model_.levels.end(), 0.0);
    model_.changed();
}

void HUD::hide()
{
    requests_.push_back({ Request::Kind::hide, {}, accent(), std::nullopt });
    scheduleHide(std::nullopt);
    model_.phase = VoiceHUDPhase::idle;
    model_.message.clear();
    model_.changed();
}

void HUD::setAttention(bool on)
{
    if (model_.attention == on)
        return;
    model_.attention = on;
    model_.changed();
}

void HUD::refreshVisibility() { model_.changed(); }

void HUD::updateLevel(double level)
{
    std::rotate(model_.levels.begin(), model_.levels.begin() + 1, model_.levels.end());
    model_.levels.back() = std::clamp(level, 0.0, 1.0);
    model_.changed();
}

} // namespace veskaro
