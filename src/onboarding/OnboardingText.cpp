#include "onboarding/OnboardingText.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <limits>
#include <memory>

namespace veskaro::OnboardingText {

namespace {

// Calls `boundary(end)` for the end of each character in turn until it answers false.
template <class Visit> void eachCharacterEnd(std::string_view text, Visit boundary)
{
    if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        return;
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_SUCCESS(status)) {
        characters->setText(utext, status);
        if (U_SUCCESS(status)) {
            characters->first();
            for (int32_t end = characters->next(); end != icu::BreakIterator::DONE; end = characters->next())
                if (!boundary(static_cast<std::size_t>(end)))
                    break;
        }
    }
    utext_close(utext);
}

bool dropped(UChar32 c)
{
    if (c == 0x09 || (c >= 0x0A && c <= 0x0D) || c == 0x85)
        return true;
    const auto mask = U_GET_GC_MASK(c);
    return (mask & (U_GC_Z_MASK | U_GC_P_MASK | U_GC_S_MASK)) != 0;
}

} // namespace

std::size_t characterCount(std::string_view text)
{
    std::size_t count = 0;
    eachCharacterEnd(text, [&](std::size_t) {
        ++count;
        return true;
    });
    return count;
}

std::string_view leadingCharacters(std::string_view text, std::size_t count)
{
    if (count == 0)
        return text.substr(0, 0);
    std::size_t length = 0;
    std::size_t seen = 0;
    eachCharacterEnd(text, [&](std::size_t end) {
        length = end;
        return ++seen < count;
    });
    return text.substr(0, length);
}

std::string practiceForm(std::string_view text)
{
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX))));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    icu::UnicodeString composed = U_SUCCESS(status) ? nfkc->normalize(unicode, status) : unicode;
    if (U_FAILURE(status))
        composed = unicode;
    icu::UnicodeString kept;
    for (int32_t i = 0; i < composed.length();) {
        const UChar32 c = composed.char32At(i);
        if (!dropped(c))
            kept.append(c);
        i += U16_LENGTH(c);
    }
    std::string result;
    kept.toUTF8String(result);
    return result;
}

} // namespace veskaro::OnboardingText
