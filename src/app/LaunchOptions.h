#pragma once

#include <optional>
#include <string>
#include <vector>

namespace veskaro {

// The argument right after the first one equal to `flag`; none when the flag is absent or last.
std::optional<std::string> argumentAfter(const std::vector<std::string>& arguments, const std::string& flag);
bool hasArgument(const std::vector<std::string>& arguments, const std::string& flag);

// A decimal number, the whole text and nothing else; "nan", "inf" and the like count as not parsed.
std::optional<double> parseDecimal(const std::string& text);
// A decimal integer with an optional leading "+" or "-"; none on anything else or on overflow.
std::optional<int> parseInteger(const std::string& text);

} // namespace veskaro
