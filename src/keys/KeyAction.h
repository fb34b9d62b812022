#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace veskaro {

// The two bindable actions: voice input (hold to talk, tap for hands-free) and hands-free recording.
class KeyAction {
public:
    enum Value { activate, handsFree };

    constexpr KeyAction(Value value)
        : value_(value)
    {
    }
    constexpr operator Value() const { return value_; }

    constexpr std::string_view rawValue() const { return value_ == activate ? "activate" : "handsFree"; }
    constexpr std::string_view title() const { return value_ == activate ? "音声入力" : "ハンズフリー"; }
    static constexpr std::optional<KeyAction> fromRawValue(std::string_view text)
    {
        if (text == "activate")
            return activate;
        if (text == "handsFree")
            return handsFree;
        return std::nullopt;
    }

    static constexpr std::array<Value, 2> allCases { activate, handsFree };

private:
    Value value_;
};

} // namespace veskaro
