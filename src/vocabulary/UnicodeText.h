#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

// Small Unicode helpers on UTF-8 text. Ill-formed bytes never fail: each ill-formed sequence counts as
// one scalar and reads as U+FFFD.
namespace veskaro::unicode {

// A space separator (general category Zs, the ideographic space U+3000 among them) or a tab.
bool isBlank(char32_t scalar);
// The text without blanks at either end; line breaks are not blanks.
std::string_view trimBlanks(std::string_view text);
// The text without white space or line breaks at either end (Unicode White_Space: blanks, LF, CR, VT,
// FF, NEL, the line and paragraph separators).
std::string_view trimWhitespaceAndNewlines(std::string_view text);
// The first user-perceived character (extended grapheme cluster): "🎙" and "🎙\uFE0F" are different ones.
std::string_view firstCharacter(std::string_view text);
// The number of Unicode scalars, counting stops once it passes `stopAfter`.
std::size_t scalarCount(std::string_view text, std::size_t stopAfter = std::numeric_limits<std::size_t>::max());
// The text with every ill-formed sequence replaced by U+FFFD.
std::string validUtf8(std::string_view text);
// The canonical composition (NFC): canonically equivalent texts give the same result.
std::string canonicalForm(std::string_view text);

// LF, VT, FF, CR, NEL, LINE SEPARATOR, PARAGRAPH SEPARATOR.
bool isLineBreak(char32_t scalar);
bool containsLineBreak(std::string_view text);
// Case folded (full folding, no locale) in canonical composition: texts that differ only in letter case
// give the same result.
std::string foldedCase(std::string_view text);
// As foldedCase, with the combining marks of Latin and other scripts dropped too (é and e give the same
// result), but the kana voicing marks kept: はし and ばし stay apart. Width is not folded.
std::string foldedCaseAndDiacritics(std::string_view text);

} // namespace veskaro::unicode
