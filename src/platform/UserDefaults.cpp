#include "platform/UserDefaults.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace veskaro::platform {

namespace {

std::string decimalText(double number)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

long long integerOfText(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    if (begin < end && text[begin] == '+') {
        ++begin;
        if (begin < end && text[begin] == '-')
            return 0;
    }
    long long value = 0;
    auto result = std::from_chars(text.data() + begin, text.data() + end, value);
    if (result.ec != std::errc() || result.ptr != text.data() + end)
        return 0;
    return value;
}

long long integerOfReal(double number)
{
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(number) || number >= limit || number < -limit)
        return 0;
    return static_cast<long long>(number);
}

} // namespace

std::optional<std::string> textReading(const std::optional<DefaultsValue>& value)
{
    if (!value)
        return std::nullopt;
    if (auto* text = std::get_if<std::string>(&*value))
        return *text;
    if (auto* integer = std::get_if<long long>(&*value))
        return std::to_string(*integer);
    if (auto* real = std::get_if<double>(&*value))
        return decimalText(*real);
    return std::nullopt;
}

long long integerReading(const std::optional<DefaultsValue>& value)
{
    if (!value)
        return 0;
    if (auto* integer = std::get_if<long long>(&*value))
        return *integer;
    if (auto* real = std::get_if<double>(&*value))
        return integerOfReal(*real);
    if (auto* boolean = std::get_if<bool>(&*value))
        return *boolean ? 1 : 0;
    if (auto* text = std::get_if<std::string>(&*value))
        return integerOfText(*text);
    return 0;
}

bool isStorable(const DefaultsValue& value)
{
    auto* real = std::get_if<double>(&value);
    return !real || std::isfinite(*real);
}

std::optional<std::string> UserDefaults::string(const std::string& key) const { return textReading(object(key)); }

long long UserDefaults::integer(const std::string& key) const { return integerReading(object(key)); }

std::optional<Bytes> UserDefaults::data(const std::string& key) const
{
    auto value = object(key);
    if (auto* bytes = value ? std::get_if<Bytes>(&*value) : nullptr)
        return std::move(*bytes);
    return std::nullopt;
}

} // namespace veskaro::platform
