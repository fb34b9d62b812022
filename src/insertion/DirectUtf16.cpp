#include "insertion/DirectUtf16.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <memory>

namespace veskaro::utf16 {

namespace {

// Main thread only, like the engine; one iterator is enough.
icu::BreakIterator* characterIterator()
{
    static std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

icu::UnicodeString alias(const std::u16string& text)
{
    return icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size()));
}

} // namespace

std::u16string fromUtf8(std::string_view text)
{
    icu::UnicodeString converted = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
    return std::u16string(converted.getBuffer(), converted.getBuffer() + converted.length());
}

std::string toUtf8(const std::u16string& text)
{
    std::u16string clean = repaired(text);
    std::string out;
    alias(clean).toUTF8String(out);
    return out;
}

std::u16string repaired(const std::u16string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        if (U16_IS_LEAD(unit) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1])) {
            out.push_back(unit);
            out.push_back(text[++i]);
        } else if (U16_IS_SURROGATE(unit)) {
            out.push_back(u'\uFFFD');
        } else {
            out.push_back(unit);
        }
    }
    return out;
}

bool isCharacterBoundary(const std::u16string& text, std::int64_t offset)
{
    if (offset < 0 || offset > length(text))
        return false;
    if (offset == 0 || offset == length(text))
        return true;
    icu::BreakIterator* iterator = characterIterator();
    if (!iterator)
        return !U16_IS_TRAIL(text[offset]);
    icu::UnicodeString aliased = alias(text);
    iterator->setText(aliased);
    bool boundary = iterator->isBoundary(static_cast<int32_t>(offset));
    iterator->setText(icu::UnicodeString());
    return boundary;
}

std::vector<std::u16string> characters(const std::u16string& text)
{
    std::vector<std::u16string> out;
    icu::BreakIterator* iterator = characterIterator();
    if (!iterator) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            std::size_t size = U16_IS_LEAD(text[i]) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1]) ? 2 : 1;
            out.push_back(text.substr(i, size));
            i += size - 1;
        }
        return out;
    }
    icu::UnicodeString aliased = alias(text);
    iterator->setText(aliased);
    int32_t start = iterator->first();
    for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next())
        out.push_back(text.substr(start, end - start));
    iterator->setText(icu::UnicodeString());
    return out;
}

} // namespace veskaro::utf16
