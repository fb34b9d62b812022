#include "app/LaunchOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace veskaro {

std::optional<std::string> argumentAfter(const std::vector<std::string>& arguments, const std::string& flag)
{
    auto found = std::find(arguments.begin(), arguments.end(), flag);
    if (found == arguments.end() || std::next(found) == arguments.end())
        return std::nullopt;
    return *std::next(found);
}

bool hasArgument(const std::vector<std::string>& arguments, const std::string& flag)
{
    return std::find(arguments.begin(), arguments.end(), flag) != arguments.end();
}

namespace {
// from_chars takes no "+"; one is allowed in front of a digit or a point.
std::string_view withoutPlus(std::string_view text)
{
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    return text;
}
} // namespace

std::optional<double> parseDecimal(const std::string& text)
{
    std::string_view view = withoutPlus(text);
    double value = 0;
    auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (view.empty() || error != std::errc() || end != view.data() + view.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> parseInteger(const std::string& text)
{
    std::string_view view = withoutPlus(text);
    int value = 0;
    auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (view.empty() || error != std::errc() || end != view.data() + view.size())
        return std::nullopt;
    return value;
}

} // namespace veskaro
