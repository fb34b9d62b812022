#pragma once

#include <string>
#include <string_view>

namespace veskaro {

// One line from a multi-line result: line breaks and tabs become blanks, runs of ASCII blanks collapse to
// one, and blanks (all space separators, tabs) are trimmed at both ends. Ideographic spaces inside stay.
std::string flattenNewlines(std::string_view text);

} // namespace veskaro
