#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veskaro::utf16 {

// Invalid input becomes U+FFFD in both directions.
std::u16string fromUtf8(std::string_view text);
std::string toUtf8(const std::u16string& text);
// Lone surrogates become U+FFFD.
std::u16string repaired(const std::u16string& text);
// True when `offset` is a grapheme-cluster boundary of `text` (0 and the end included).
bool isCharacterBoundary(const std::u16string& text, std::int64_t offset);
std::vector<std::u16string> characters(const std::u16string& text);
inline std::int64_t length(const std::u16string& text) { return static_cast<std::int64_t>(text.size()); }

} // namespace veskaro::utf16
