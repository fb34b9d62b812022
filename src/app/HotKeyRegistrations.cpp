#include "app/HotKeyRegistrations.h"

namespace veskaro {

std::optional<platform::HotKeyRef> HotKeyRegistrations::add(
    platform::MacKeyCode keyCode, std::uint32_t modifiers, std::uint32_t id)
{
    if (keysSuspended)
        return std::nullopt;
    return platform::hotKeys().registerHotKey(keyCode, modifiers, platform::HotKeyID { signature, id });
}

std::optional<platform::HotKeyRef> HotKeyRegistrations::add(const KeyCombo& combo, std::uint32_t id)
{
    if (!combo.keyCode)
        return std::nullopt;
    return add(*combo.keyCode, combo.carbonModifiers(), id);
}

void HotKeyRegistrations::removeAll(std::vector<platform::HotKeyRef>& refs)
{
    for (platform::HotKeyRef ref : refs)
        platform::hotKeys().unregisterHotKey(ref);
    refs.clear();
}

bool HotKeyRegistrations::registerFixed()
{
    unregisterFixed();
    hotKeyRef = add(KeyCombo::controlOptionD, recordHotKeyId);
    undoHotKeyRef = add(KeyCombo::controlOptionZ, undoHotKeyId);
    return hotKeyRef && undoHotKeyRef;
}

void HotKeyRegistrations::unregisterFixed()
{
    if (hotKeyRef)
        platform::hotKeys().unregisterHotKey(*hotKeyRef);
    if (undoHotKeyRef)
        platform::hotKeys().unregisterHotKey(*undoHotKeyRef);
    hotKeyRef.reset();
    undoHotKeyRef.reset();
}

std::vector<std::string> HotKeyRegistrations::registerBindings(const KeyBindings& bindings)
{
    unregisterBindings();
    std::vector<std::string> failed;
    std::uint32_t nextId = firstBindingHotKeyId;
    for (KeyAction action : KeyAction::allCases)
        for (const KeyCombo& combo : bindings[action]) {
            if (combo.needsMonitor() || combo == KeyCombo::controlOptionD)
                continue;
            if (auto ref = add(combo, nextId)) {
                bindingHotKeyRefs.push_back(*ref);
                bindingHotKeys.insert_or_assign(nextId, Binding { action, combo });
            } else {
                failed.push_back(combo.displayName());
            }
            ++nextId;
        }
    if (bindings.pasteLastEnabled) {
        if (auto ref = add(KeyCombo::pasteLast, pasteLastHotKeyId))
            bindingHotKeyRefs.push_back(*ref);
        else
            failed.push_back(KeyCombo::pasteLast.displayName());
    }
    return failed;
}

void HotKeyRegistrations::unregisterBindings()
{
    removeAll(bindingHotKeyRefs);
    removeAll(fnHotKeyRefs);
    bindingHotKeys.clear();
}

std::optional<HotKeyRegistrations::Binding> HotKeyRegistrations::binding(std::uint32_t id) const
{
    auto found = bindingHotKeys.find(id);
    if (found == bindingHotKeys.end())
        return std::nullopt;
    return found->second;
}

void HotKeyRegistrations::setEscRegistered(bool wanted)
{
    if (!wanted || keysSuspended) {
        removeAll(escHotKeyRefs);
        return;
    }
    if (!escHotKeyRefs.empty())
        return;
    for (std::uint32_t modifiers : { 0u, controlOptionMask })
        if (auto ref = add(escKeyCode, modifiers, escHotKeyId))
            escHotKeyRefs.push_back(*ref);
}

void HotKeyRegistrations::setFnHandsFreeRegistered(bool fnDown, const std::vector<KeyCombo>& handsFree)
{
    removeAll(fnHotKeyRefs);
    if (!fnDown)
        return;
    for (std::size_t index = 0; index < handsFree.size() && index < fnHotKeyIdCount; ++index) {
        const KeyCombo& combo = handsFree[index];
        if (!combo.usesFn() || !combo.keyCode)
            continue;
        if (auto ref = add(combo, firstFnHotKeyId + std::uint32_t(index)))
            fnHotKeyRefs.push_back(*ref);
    }
}

} // namespace veskaro
