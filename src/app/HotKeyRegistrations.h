#pragma once

#include "keys/KeyAction.h"
#include "keys/KeyBindings.h"
#include "keys/KeyCombo.h"
#include "platform/HotKeys.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veskaro {

// The application's global hot keys: which ones are registered under which id, so that a press can be
// told apart and every registration can be removed again. While suspended (the key recorder captures)
// nothing is registered. Main thread only.
class HotKeyRegistrations {
public:
    static constexpr std::uint32_t signature = 0x5658484b; // 'VXHK'
    static constexpr std::uint32_t recordHotKeyId = 1;
    static constexpr std::uint32_t undoHotKeyId = 2;
    static constexpr std::uint32_t escHotKeyId = 3;
    static constexpr std::uint32_t pasteLastHotKeyId = 4;
    static constexpr std::uint32_t firstBindingHotKeyId = 100;
    static constexpr std::uint32_t firstFnHotKeyId = 200;
    static constexpr std::uint32_t fnHotKeyIdCount = 100;
    static constexpr platform::MacKeyCode escKeyCode { 53 };
    static constexpr std::uint32_t controlOptionMask = 0x1800;

    struct Binding {
        KeyAction action;
        KeyCombo combo;
    };

    HotKeyRegistrations() = default;
    HotKeyRegistrations(const HotKeyRegistrations&) = delete;
    HotKeyRegistrations& operator=(const HotKeyRegistrations&) = delete;

    // ⌃⌥D (id 1) and ⌃⌥Z (id 2), in place of earlier registrations of them; false when either failed.
    bool registerFixed();
    void unregisterFixed();

    // In place of the earlier binding registrations: every combination of `bindings` that needs no
    // monitor, with ids from 100 (a failed one uses its id too; one equal to ⌃⌥D is skipped without an
    // id, since id 1 serves it), then ⌃⌘V (id 4) when paste-last is enabled. Answers the display names
    // of the combinations that could not be registered.
    std::vector<std::string> registerBindings(const KeyBindings& bindings);
    // The binding and fn hands-free registrations.
    void unregisterBindings();
    // The binding an id from 100 stands for; none for any other id.
    std::optional<Binding> binding(std::uint32_t id) const;

    // Esc and ⌃⌥Esc (both id 3) while `wanted` and not suspended, none otherwise; kept as they are while
    // already there. Failures are silent.
    void setEscRegistered(bool wanted);

    // With fn down, each hands-free combination that uses fn and has a key code (id 200 + its index);
    // with fn up, none. Failures are silent.
    void setFnHandsFreeRegistered(bool fnDown, const std::vector<KeyCombo>& handsFree);

    // Suspension only refuses new registrations; the caller removes what is registered.
    void setSuspended(bool suspended) { keysSuspended = suspended; }
    bool isSuspended() const { return keysSuspended; }

private:
    std::optional<platform::HotKeyRef> add(platform::MacKeyCode keyCode, std::uint32_t modifiers, std::uint32_t id);
    std::optional<platform::HotKeyRef> add(const KeyCombo& combo, std::uint32_t id);
    static void removeAll(std::vector<platform::HotKeyRef>& refs);

    std::optional<platform::HotKeyRef> hotKeyRef;
    std::optional<platform::HotKeyRef> undoHotKeyRef;
    std::vector<platform::HotKeyRef> bindingHotKeyRefs;
    std::map<std::uint32_t, Binding> bindingHotKeys;
    std::vector<platform::HotKeyRef> fnHotKeyRefs;
    bool keysSuspended = false;
    std::vector<platform::HotKeyRef> escHotKeyRefs;
};

} // namespace veskaro
