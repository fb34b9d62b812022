#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text rules of the guide on UTF-8; ill-formed bytes read as U+FFFD.
namespace veskaro::OnboardingText {

// User-perceived characters (extended grapheme clusters).
std::size_t characterCount(std::string_view text);
// The first `count` user-perceived characters; the whole text when it has no more.
std::string_view leadingCharacters(std::string_view text, std::size_t count);
// Compatibility composition (NFKC) without white space, line breaks, punctuation and symbols: what
// practice judging compares.
std::string practiceForm(std::string_view text);

} // namespace veskaro::OnboardingText
