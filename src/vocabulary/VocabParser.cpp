#include "vocabulary/VocabParser.h"

#include "vocabulary/UnicodeText.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <algorithm>
#include <limits>

namespace veskaro::VocabParser {

namespace {

// One grapheme-cluster iterator per thread; opening one is far dearer than setting its text.
UBreakIterator* characterIterator()
{
    struct Holder {
        UBreakIterator* iterator = nullptr;
        Holder()
        {
            UErrorCode status = U_ZERO_ERROR;
            iterator = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
            if (U_FAILURE(status)) {
                ubrk_close(iterator);
                iterator = nullptr;
            }
        }
        ~Holder() { ubrk_close(iterator); }
    };
    thread_local Holder holder;
    return holder.iterator;
}

// Whether an offset of a line lies between two characters as the user sees them, so that a separator
// followed by a combining mark (as in "=" + U+0338) is not taken for the separator.
class CharacterBoundaries {
public:
    explicit CharacterBoundaries(std::string_view text)
        : text_(text)
    {
    }

    bool at(std::size_t offset)
    {
        if (offset == 0 || offset >= text_.size())
            return true;
        if (!prepared_)
            prepare();
        if (!iterator_)
            return (static_cast<unsigned char>(text_[offset]) & 0xC0) != 0x80;
        return ubrk_isBoundary(iterator_, static_cast<int32_t>(offset));
    }

private:
    void prepare()
    {
        prepared_ = true;
        if (text_.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
            return;
        UBreakIterator* iterator = characterIterator();
        if (!iterator)
            return;
        UErrorCode status = U_ZERO_ERROR;
        UText text = UTEXT_INITIALIZER;
        utext_openUTF8(&text, text_.data(), static_cast<int64_t>(text_.size()), &status);
        // The iterator keeps a shallow clone; the UText itself may be closed at once.
        ubrk_setUText(iterator, &text, &status);
        utext_close(&text);
        if (U_SUCCESS(status))
            iterator_ = iterator;
    }

    std::string_view text_;
    bool prepared_ = false;
    UBreakIterator* iterator_ = nullptr;
};

bool beginsAt(std::string_view text, std::size_t offset, std::string_view piece)
{
    return text[offset] == piece[0] && text.substr(offset).starts_with(piece);
}

struct SeparatorMatch {
    std::size_t begin;
    std::size_t end;
};

std::optional<SeparatorMatch> findSeparator(std::string_view line)
{
    CharacterBoundaries boundaries(line);
    for (std::size_t i = 0; i < line.size(); ++i) {
        for (std::string_view separator : separators) {
            if (beginsAt(line, i, separator) && boundaries.at(i) && boundaries.at(i + separator.size()))
                return SeparatorMatch { i, i + separator.size() };
        }
    }
    return std::nullopt;
}

std::vector<std::string> readingsOf(std::string_view part)
{
    std::vector<std::string> readings;
    std::vector<std::string> canonical;
    std::size_t pieceStart = 0;
    for (std::size_t i = 0; i <= part.size() && readings.size() < maxSoundsLike;) {
        std::size_t separatorSize = 0;
        if (i < part.size()) {
            for (std::string_view separator : listSeparators)
                if (beginsAt(part, i, separator))
                    separatorSize = separator.size();
            if (separatorSize == 0) {
                ++i;
                continue;
            }
        }
        std::string_view piece = unicode::trimBlanks(part.substr(pieceStart, i - pieceStart));
        if (!piece.empty() && isValid(piece, soundsLikeLength)) {
            std::string form = unicode::canonicalForm(piece);
            if (std::find(canonical.begin(), canonical.end(), form) == canonical.end()) {
                canonical.push_back(std::move(form));
                readings.push_back(unicode::validUtf8(piece));
            }
        }
        if (i == part.size())
            break;
        i += separatorSize;
        pieceStart = i;
    }
    return readings;
}

bool isComment(std::string_view trimmedLine)
{
    return trimmedLine.empty() || trimmedLine.starts_with("#") || trimmedLine.starts_with("＃");
}

} // namespace

bool isValid(std::string_view text, ScalarRange range)
{
    std::size_t count = unicode::scalarCount(text, range.max);
    return count >= range.min && count <= range.max;
}

std::optional<std::pair<std::string, std::string>> splitAtSeparator(std::string_view line)
{
    auto match = findSeparator(line);
    if (!match)
        return std::nullopt;
    return std::pair { std::string(line.substr(0, match->begin)), std::string(line.substr(match->end)) };
}

std::optional<VocabEntry> parseLine(std::string_view line)
{
    auto match = findSeparator(line);
    std::string_view word = unicode::trimBlanks(match ? line.substr(match->end) : line);
    if (!isValid(word, wordLength))
        return std::nullopt;
    VocabEntry entry;
    entry.word = unicode::validUtf8(word);
    if (match)
        entry.soundsLike = readingsOf(line.substr(0, match->begin));
    return entry;
}

VocabParseResult parseDetailed(std::string_view text)
{
    VocabParseResult result;
    std::size_t number = 0;
    std::size_t position = 0;
    while (true) {
        ++number;
        std::size_t end = position;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        if (end == text.size())
            end = std::string_view::npos;
        const std::string_view line = text.substr(position, end == std::string_view::npos ? end : end - position);
        const std::string_view trimmed = unicode::trimBlanks(line);
        if (!isComment(trimmed)) {
            if (auto entry = parseLine(trimmed)) {
                if (result.entries.size() == maxEntries) {
                    result.truncated = true;
                    return result;
                }
                result.entries.push_back(std::move(*entry));
            } else {
                result.invalidLines.push_back(number);
            }
        }
        if (end == std::string_view::npos)
            break;
        position = end + 1;
        if (text[end] == '\r' && position < text.size() && text[position] == '\n')
            ++position;
    }
    return result;
}

std::vector<VocabEntry> parse(std::string_view text) { return parseDetailed(text).entries; }

nlohmann::json jsonArray(const std::vector<VocabEntry>& entries)
{
    auto array = nlohmann::json::array();
    for (const auto& entry : entries) {
        auto readings = nlohmann::json::array();
        for (const auto& reading : entry.soundsLike)
            readings.push_back(unicode::validUtf8(reading));
        array.push_back({ { "word", unicode::validUtf8(entry.word) }, { "sounds_like", std::move(readings) } });
    }
    return array;
}

} // namespace veskaro::VocabParser
