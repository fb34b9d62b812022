#include "keys/KeyCapture.h"

namespace veskaro {

namespace {

constexpr std::uint16_t escapeKey = 53;
constexpr std::uint16_t returnKey = 36;
constexpr std::uint16_t keypadEnterKey = 76;

} // namespace

KeyCapture::~KeyCapture()
{
    if (monitor_)
        platform::keyEventMonitors().removeMonitor(*monitor_);
}

void KeyCapture::start(std::function<void()> onEscape, std::function<void()> onReturn)
{
    stop();
    onEscape_ = std::move(onEscape);
    onReturn_ = std::move(onReturn);
    monitor_ = platform::keyEventMonitors().addLocalMonitor(
        platform::keyDownMask | platform::keyUpMask | platform::flagsChangedMask,
        [this](const platform::KeyEvent& event) { return handleMonitored(event); });
}

void KeyCapture::stop()
{
    if (monitor_)
        platform::keyEventMonitors().removeMonitor(*monitor_);
    monitor_.reset();
}

bool KeyCapture::handleMonitored(const platform::KeyEvent& event)
{
    if (event.type == platform::KeyEvent::Type::keyDown && ModifierKey::pressedSided(event.modifierFlags).empty()) {
        const std::uint16_t key = event.keyCode.value;
        // Copied: the callback may close the sheet and destroy this capture.
        std::function<void()> callback;
        if (key == escapeKey)
            callback = onEscape_;
        else if (key == returnKey || key == keypadEnterKey)
            callback = onReturn_;
        if (key == escapeKey || key == returnKey || key == keypadEnterKey) {
            if (callback)
                callback();
            return true;
        }
    }
    return handle(event);
}

bool KeyCapture::handle(const platform::KeyEvent& event)
{
    switch (event.type) {
    case platform::KeyEvent::Type::keyDown:
        if (!event.isRepeat) {
            mainKeyPressed_ = true;
            publish(
                KeyCombo(KeyCombo::unsidedModifiers(event.modifierFlags, event.keyCode), event.keyCode), std::nullopt);
        }
        return true;
    case platform::KeyEvent::Type::keyUp:
        return true;
    case platform::KeyEvent::Type::flagsChanged: {
        const ModifierSet sided = ModifierKey::pressedSided(event.modifierFlags);
        if (!sided.empty()) {
            if (peak_.empty())
                mainKeyPressed_ = false;
            peak_.insert(sided);
            publish(combo_, KeyCombo(sided, std::nullopt).displayName());
        } else {
            std::optional<KeyCombo> captured = combo_;
            if (!peak_.empty() && !mainKeyPressed_)
                captured = KeyCombo(peak_, std::nullopt);
            peak_ = {};
            mainKeyPressed_ = false;
            publish(captured, std::nullopt);
        }
        return true;
    }
    }
    return false;
}

void KeyCapture::choose(const KeyCombo& combo)
{
    peak_ = {};
    mainKeyPressed_ = false;
    publish(combo, std::nullopt);
}

void KeyCapture::publish(std::optional<KeyCombo> combo, std::optional<std::string> holding)
{
    if (combo == combo_ && holding == holding_)
        return;
    combo_ = std::move(combo);
    holding_ = std::move(holding);
    if (onChanged)
        onChanged();
}

} // namespace veskaro
