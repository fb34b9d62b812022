#pragma once

#include "keys/KeyCombo.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veskaro {

// The user's key bindings: up to five combinations per action and the paste-last and Esc switches.
// Stored as JSON under "key_bindings"; this is its only stored form.
struct KeyBindings {
    std::vector<KeyCombo> activate;
    std::vector<KeyCombo> handsFree;
    bool pasteLastEnabled = true;
    bool cancelEnabled = true;

    static constexpr std::size_t maxPerAction = 5;
    static const KeyBindings& defaults();
    static std::vector<KeyCombo> recommended(KeyAction action);

    std::vector<KeyCombo>& operator[](KeyAction action) { return action == KeyAction::activate ? activate : handsFree; }
    const std::vector<KeyCombo>& operator[](KeyAction action) const
    {
        return action == KeyAction::activate ? activate : handsFree;
    }

    // Display name of the first voice-input key (⌃⌥D when there is none).
    std::string activateName() const;
    // Display name of the first hands-free key, else of the first voice-input key, else ⌃⌥D.
    std::string handsFreeName() const;
    bool usesFn() const;
    bool needsMonitor() const;
    // 1 to 5 combinations per action, each valid for its action, and none that would grab a plain
    // character key.
    bool isUsable() const;

    // The first reason why `combo` may not be stored for `action`, replacing position `replacing`
    // (none when adding); none when it may.
    std::optional<std::string> problem(
        const KeyCombo& combo, KeyAction action, std::optional<std::size_t> replacing) const;

    // The stored JSON form.
    std::string encoded() const;
    // The stored form read exactly as stored (modifiers not reduced); none when unreadable.
    static std::optional<KeyBindings> decode(std::string_view data);
    // Stored data as the bindings to use: the defaults when missing, unreadable or unusable.
    static KeyBindings load(const std::optional<std::string>& data);

    friend bool operator==(const KeyBindings&, const KeyBindings&) = default;
};

} // namespace veskaro
