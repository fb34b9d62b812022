#include "vocabulary/UnicodeText.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>

namespace veskaro::unicode {

namespace {

const std::uint8_t* bytes(std::string_view text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

} // namespace

bool isBlank(char32_t scalar)
{
    if (scalar < 0x80)
        return scalar == U' ' || scalar == U'\t';
    return scalar == U'\t' || u_charType(static_cast<UChar32>(scalar)) == U_SPACE_SEPARATOR;
}

namespace {

// `text` without the scalars `drop` accepts at either end; an ill-formed sequence is never dropped.
template <class Drop> std::string_view trimScalars(std::string_view text, Drop drop)
{
    const auto* s = bytes(text);
    const std::size_t length = text.size();
    std::size_t begin = 0;
    while (begin < length) {
        std::size_t next = begin;
        UChar32 c;
        U8_NEXT(s, next, length, c);
        if (c < 0 || !drop(static_cast<char32_t>(c)))
            break;
        begin = next;
    }
    std::size_t end = length;
    while (end > begin) {
        // The last scalar starts at most three bytes back; an ill-formed tail is no blank.
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 && (s[start] & 0xC0) == 0x80)
            --start;
        std::size_t next = start;
        UChar32 c;
        U8_NEXT(s, next, end, c);
        if (next != end || c < 0 || !drop(static_cast<char32_t>(c)))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

} // namespace

std::string_view trimBlanks(std::string_view text) { return trimScalars(text, isBlank); }

std::string_view trimWhitespaceAndNewlines(std::string_view text)
{
    return trimScalars(text, [](char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; });
}

std::string_view firstCharacter(std::string_view text)
{
    if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        return text.substr(0, 0);
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    std::size_t end = 0;
    if (U_SUCCESS(status)) {
        characters->setText(utext, status);
        const int32_t next = characters->following(0);
        if (U_SUCCESS(status) && next != icu::BreakIterator::DONE)
            end = static_cast<std::size_t>(next);
    }
    utext_close(utext);
    return text.substr(0, end);
}

std::size_t scalarCount(std::string_view text, std::size_t stopAfter)
{
    const auto* s = bytes(text);
    const std::size_t length = text.size();
    std::size_t count = 0;
    for (std::size_t i = 0; i < length && count <= stopAfter; ++count) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        (void)c;
    }
    return count;
}

std::string validUtf8(std::string_view text)
{
    const auto* s = bytes(text);
    const std::size_t length = text.size();
    std::string result;
    result.reserve(length);
    for (std::size_t i = 0; i < length;) {
        const std::size_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0)
            result += "\xEF\xBF\xBD";
        else
            result.append(text.substr(start, i - start));
    }
    return result;
}

std::string canonicalForm(std::string_view text)
{
    // ASCII is already in its canonical form; most readings are.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(text);
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        return validUtf8(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    const auto source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::string result;
    if (U_FAILURE(status))
        return source.toUTF8String(result);
    icu::UnicodeString normalized = nfc->normalize(source, status);
    if (U_FAILURE(status))
        return source.toUTF8String(result);
    return normalized.toUTF8String(result);
}

bool isLineBreak(char32_t scalar)
{
    return (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85 || scalar == 0x2028 || scalar == 0x2029;
}

bool containsLineBreak(std::string_view text)
{
    const auto* s = bytes(text);
    const std::size_t length = text.size();
    for (std::size_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c >= 0 && isLineBreak(static_cast<char32_t>(c)))
            return true;
    }
    return false;
}

namespace {

std::string folded(std::string_view text, bool dropMarks)
{
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        return validUtf8(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString source
        = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::string result;
    if (U_FAILURE(status))
        return source.foldCase().toUTF8String(result);
    icu::UnicodeString decomposed = nfd->normalize(source.foldCase(), status);
    if (U_FAILURE(status))
        return source.toUTF8String(result);
    if (dropMarks) {
        icu::UnicodeString kept;
        for (int32_t i = 0; i < decomposed.length();) {
            const UChar32 c = decomposed.char32At(i);
            i += U16_LENGTH(c);
            // U+3099 and U+309A make が and ぱ of か and は: a different word, not an accent.
            if (u_charType(c) == U_NON_SPACING_MARK && c != 0x3099 && c != 0x309A)
                continue;
            kept.append(c);
        }
        decomposed = kept;
    }
    icu::UnicodeString composed = nfc->normalize(decomposed, status);
    if (U_FAILURE(status))
        return decomposed.toUTF8String(result);
    return composed.toUTF8String(result);
}

} // namespace

std::string foldedCase(std::string_view text) { return folded(text, false); }

std::string foldedCaseAndDiacritics(std::string_view text) { return folded(text, true); }

} // namespace veskaro::unicode
