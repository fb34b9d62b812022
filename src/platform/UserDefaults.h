#pragma once

#include "platform/Installed.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace veskaro::platform {

using Bytes = std::vector<std::uint8_t>;

// One stored value; its kind is the kind it was written as.
using DefaultsValue = std::variant<std::string, long long, double, bool, Bytes>;

// The application's stored settings: a flat map from key to typed value, kept across runs.
// Reads never fail: a missing key, or one whose stored value could not be read back, reads as absent.
// Every write is stored at once. A write that could not be stored durably returns false; the value still
// holds for this run, and the next write that succeeds stores it too. Usable from any thread.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    virtual std::optional<DefaultsValue> object(const std::string& key) const = 0;
    // A real number that is not finite is refused: nothing changes and the result is false.
    virtual bool setObject(const std::string& key, const DefaultsValue& value) = 0;
    // Removing a missing key succeeds.
    virtual bool removeObject(const std::string& key) = 0;

    // Text reading: text as itself, an integer or real number as its decimal text, anything else (a
    // boolean, data) as absent.
    std::optional<std::string> string(const std::string& key) const;
    // Integer reading: an integer as itself, a real number truncated toward zero, a boolean as 1 or 0,
    // text that is a whole decimal integer (blanks around it allowed) as that number; 0 for anything
    // else, a number outside the integer range included.
    long long integer(const std::string& key) const;
    // Data reading: data as itself, anything else as absent.
    std::optional<Bytes> data(const std::string& key) const;

    bool setString(const std::string& key, std::string value) { return setObject(key, std::move(value)); }
    bool setInteger(const std::string& key, long long value) { return setObject(key, value); }
    bool setDouble(const std::string& key, double value) { return setObject(key, value); }
    bool setBool(const std::string& key, bool value) { return setObject(key, value); }
    bool setData(const std::string& key, Bytes value) { return setObject(key, std::move(value)); }
};

inline UserDefaults& userDefaults() { return Installed<UserDefaults>::get(); }

// The readings above on a value already fetched (what UserDefaults::string etc. apply).
std::optional<std::string> textReading(const std::optional<DefaultsValue>& value);
long long integerReading(const std::optional<DefaultsValue>& value);
// False for a non-finite real number, the one value no store accepts.
bool isStorable(const DefaultsValue& value);

} // namespace veskaro::platform
