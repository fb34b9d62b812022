#pragma once

#include "platform/KeyCodes.h"

#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace veskaro {

using platform::MacKeyCode;
using platform::ModifierFlags;

// The function flag: fn held, and also set by the system on F-keys and navigation keys.
inline constexpr ModifierFlags functionFlag = 0x800000;

class ModifierSet;

// One of the thirteen modifier identities: fn, the four unsided modifiers, and the left and right key
// of each of those four.
class ModifierKey {
public:
    enum Value : std::uint8_t {
        fn,
        control,
        option,
        shift,
        command,
        leftControl,
        rightControl,
        leftOption,
        rightOption,
        leftShift,
        rightShift,
        leftCommand,
        rightCommand,
    };

    constexpr ModifierKey(Value value)
        : value_(value)
    {
    }
    constexpr operator Value() const { return value_; }

    // Names are case-sensitive: "Fn" is none.
    static std::optional<ModifierKey> fromRawValue(std::string_view text);
    constexpr std::string_view rawValue() const { return info().rawValue; }
    // The physical key; none for the four unsided modifiers.
    constexpr std::optional<MacKeyCode> keyCode() const
    {
        if (info().keyCode < 0)
            return std::nullopt;
        return MacKeyCode { static_cast<std::uint16_t>(info().keyCode) };
    }
    constexpr ModifierFlags flagMask() const { return info().mask; }
    constexpr std::string_view symbol() const { return info().symbol; }
    constexpr ModifierKey unsidedForm() const { return info().unsided; }
    constexpr bool isPressed(ModifierFlags flags) const { return (flags & flagMask()) != 0; }

    // fn and the left and right keys that the flags hold.
    static ModifierSet pressedSided(ModifierFlags flags);

    static constexpr std::array<Value, 9> sided { fn, leftControl, rightControl, leftOption, rightOption, leftShift,
        rightShift, leftCommand, rightCommand };
    static constexpr std::array<Value, 5> unsided { fn, control, option, shift, command };
    static constexpr std::array<Value, 13> allCases { fn, control, option, shift, command, leftControl, rightControl,
        leftOption, rightOption, leftShift, rightShift, leftCommand, rightCommand };

private:
    struct Info {
        std::string_view rawValue;
        int keyCode;
        ModifierFlags mask;
        std::string_view symbol;
        Value unsided;
    };
    static constexpr std::array<Info, 13> table {
        Info { "fn", 63, functionFlag, "fn", fn },
        Info { "control", -1, 0x40000, "⌃", control },
        Info { "option", -1, 0x80000, "⌥", option },
        Info { "shift", -1, 0x20000, "⇧", shift },
        Info { "command", -1, 0x100000, "⌘", command },
        Info { "leftControl", 59, 0x1, "左⌃", control },
        Info { "rightControl", 62, 0x2000, "右⌃", control },
        Info { "leftOption", 58, 0x20, "左⌥", option },
        Info { "rightOption", 61, 0x40, "右⌥", option },
        Info { "leftShift", 56, 0x2, "左⇧", shift },
        Info { "rightShift", 60, 0x4, "右⇧", shift },
        Info { "leftCommand", 55, 0x8, "左⌘", command },
        Info { "rightCommand", 54, 0x10, "右⌘", command },
    };
    constexpr const Info& info() const { return table[value_]; }

    Value value_;
};

// A set of modifiers; at most thirteen members, so a bit mask.
class ModifierSet {
public:
    constexpr ModifierSet() = default;
    constexpr ModifierSet(std::initializer_list<ModifierKey> keys)
    {
        for (ModifierKey key : keys)
            insert(key);
    }

    constexpr void insert(ModifierKey key) { bits_ |= bit(key); }
    constexpr void insert(ModifierSet other) { bits_ |= other.bits_; }
    constexpr void erase(ModifierKey key) { bits_ &= ~bit(key); }
    constexpr bool contains(ModifierKey key) const { return bits_ & bit(key); }
    constexpr bool containsAll(ModifierSet other) const { return (bits_ & other.bits_) == other.bits_; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr int size() const { return std::popcount(bits_); }
    // In declaration order.
    std::vector<ModifierKey> members() const;

    friend constexpr bool operator==(ModifierSet, ModifierSet) = default;
    constexpr std::uint16_t bits() const { return bits_; }

private:
    static constexpr std::uint16_t bit(ModifierKey key) { return static_cast<std::uint16_t>(1u << key); }
    std::uint16_t bits_ = 0;
};

} // namespace veskaro
