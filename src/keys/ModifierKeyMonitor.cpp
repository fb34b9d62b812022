#include "keys/ModifierKeyMonitor.h"

#include "keys/KeyboardSettings.h"

#include <utility>

namespace veskaro {

namespace {

struct Match {
    KeyAction action;
    KeyCombo combo;
};

// Exactly the pressed set: an extra modifier held prevents a match.
std::optional<Match> modifierOnlyMatch(ModifierSet pressed, const KeyBindings& bindings)
{
    for (auto action : KeyAction::allCases) {
        for (const KeyCombo& combo : bindings[action]) {
            if (combo.isModifierOnly() && combo.modifiers == pressed)
                return Match { action, combo };
        }
    }
    return std::nullopt;
}

std::optional<KeyCombo> handsFreeMatch(MacKeyCode key, ModifierFlags flags, const KeyBindings& bindings)
{
    const ModifierSet mods = KeyCombo::unsidedModifiers(flags, key);
    for (const KeyCombo& combo : bindings.handsFree) {
        if (combo.usesFn() && combo.keyCode == key && combo.modifiers == mods)
            return combo;
    }
    return std::nullopt;
}

std::optional<ModifierKey> changedModifier(MacKeyCode key)
{
    for (auto modifier : ModifierKey::sided) {
        if (ModifierKey(modifier).keyCode() == key)
            return modifier;
    }
    return std::nullopt;
}

} // namespace

ModifierKeyMonitor::~ModifierKeyMonitor() { removeMonitors(); }

void ModifierKeyMonitor::start(const KeyBindings& bindings)
{
    stop();
    bindings_ = bindings;
    auto& monitors = platform::keyEventMonitors();
    const auto mask = platform::keyDownMask | platform::flagsChangedMask;
    globalMonitor_ = monitors.addGlobalMonitor(mask, [this](const platform::KeyEvent& event) { handle(event); });
    localMonitor_ = monitors.addLocalMonitor(mask, [this](const platform::KeyEvent& event) {
        handle(event);
        return false;
    });
    // The focused application must not get fn as a key of its own (the Linux stand-in is the Menu key,
    // which opens a context menu and takes the focus from the field).
    fnReserved_ = bindings.usesFn();
    if (fnReserved_)
        monitors.setFnKeyReserved(true);
}

void ModifierKeyMonitor::removeMonitors()
{
    if (std::exchange(fnReserved_, false))
        platform::keyEventMonitors().setFnKeyReserved(false);
    for (auto* token : { &globalMonitor_, &localMonitor_ }) {
        if (*token)
            platform::keyEventMonitors().removeMonitor(**token);
        token->reset();
    }
}

void ModifierKeyMonitor::stop()
{
    removeMonitors();
    bindings_.reset();
    releaseIfDown();
    if (fnDown_) {
        fnDown_ = false;
        if (onFnChanged)
            onFnChanged(false);
    }
}

void ModifierKeyMonitor::releaseIfDown()
{
    if (!held_)
        return;
    const KeyAction action = held_->action;
    held_.reset();
    if (action == KeyAction::activate && onActivateUp)
        onActivateUp();
}

void ModifierKeyMonitor::handsFreeConsumed(const KeyCombo& combo)
{
    if (held_)
        ++ownKeyDownsSincePress_;
    if (onHandsFree)
        onHandsFree(combo);
}

void ModifierKeyMonitor::handle(const platform::KeyEvent& event)
{
    if (!bindings_)
        return;
    if (event.type == platform::KeyEvent::Type::keyDown)
        handleKeyDown(event);
    else if (event.type == platform::KeyEvent::Type::flagsChanged)
        handleFlagsChanged(event);
}

void ModifierKeyMonitor::handleKeyDown(const platform::KeyEvent& event)
{
    if (!held_) {
        if (!fnDown_ || event.isRepeat)
            return;
        if (auto match = handsFreeMatch(event.keyCode, event.modifierFlags, *bindings_); match && onHandsFree)
            onHandsFree(*match);
        return;
    }
    if (held_->combo.ownKeyCodes().contains(event.keyCode)) {
        ++ownKeyDownsSincePress_;
        return;
    }
    auto match = handsFreeMatch(event.keyCode, event.modifierFlags, *bindings_);
    if (!match) {
        otherKeyReported_ = true;
        if (held_->action == KeyAction::activate && onOtherKey)
            onOtherKey(event.keyCode);
        return;
    }
    ++ownKeyDownsSincePress_;
    if (!event.isRepeat && onHandsFree)
        onHandsFree(*match);
}

void ModifierKeyMonitor::beginHold(const Held& held)
{
    held_ = held;
    keyDownCountAtPress_ = keyDownCount();
    ownKeyDownsSincePress_ = 0;
    otherKeyReported_ = false;
    // With the globe key doing something of its own, its presses would count as unseen keys.
    checksUnseenKeys_ = held.combo.usesFn() ? KeyboardSettings::globeKeyDoesNothing() : true;
}

void ModifierKeyMonitor::handleFlagsChanged(const platform::KeyEvent& event)
{
    const bool fn = (event.modifierFlags & functionFlag) != 0;
    if (fn != fnDown_) {
        fnDown_ = fn;
        if (onFnChanged)
            onFnChanged(fn);
        if (!bindings_) // stopped by the callback
            return;
    }
    const ModifierSet pressed = ModifierKey::pressedSided(event.modifierFlags);
    const std::optional<ModifierKey> changed = changedModifier(event.keyCode);

    if (!held_) {
        if (!changed || !pressed.contains(*changed))
            return;
        auto match = modifierOnlyMatch(pressed, *bindings_);
        if (!match)
            return;
        beginHold({ match->action, match->combo });
        if (match->action == KeyAction::activate && onActivateDown)
            onActivateDown(match->combo);
        return;
    }

    const Held held = *held_;
    const ModifierSet mods = held.combo.modifiers;
    if (pressed.containsAll(mods) && pressed != mods) {
        otherKeyReported_ = true;
        if (held.action == KeyAction::activate && onOtherKey)
            onOtherKey(event.keyCode);
        return;
    }
    if (pressed == mods) {
        if (held.action == KeyAction::activate && changed && mods.contains(*changed)) {
            beginHold(held);
            if (onActivateDown)
                onActivateDown(held.combo);
        }
        return;
    }
    held_.reset();
    const std::uint32_t counted = keyDownCount() - keyDownCountAtPress_; // wraps
    const bool unseen = checksUnseenKeys_ && ownKeyDownsSincePress_ < counted;
    if (held.action == KeyAction::activate) {
        if (unseen && !otherKeyReported_) {
            otherKeyReported_ = true;
            if (onOtherKey)
                onOtherKey(std::nullopt);
        }
        if (onActivateUp)
            onActivateUp();
    } else if (!unseen && !otherKeyReported_ && onHandsFree) {
        onHandsFree(held.combo);
    }
}

} // namespace veskaro
