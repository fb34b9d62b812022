#include "settings/VoiceSettingsVocab.h"

#include "platform/RandomUuid.h"
#include "vocabulary/UnicodeText.h"
#include "vocabulary/VocabParser.h"

#include <algorithm>
#include <set>

namespace veskaro {

VoiceSettingsVocabDraft VoiceSettingsVocabDraft::make(std::optional<VoiceSettingsVocabRow> row)
{
    return { platform::randomUuid(), std::move(row) };
}

namespace VoiceSettingsVocab {

namespace {

bool isComment(std::string_view trimmed) { return trimmed.starts_with("#") || trimmed.starts_with("＃"); }

std::string joined(const std::vector<std::string>& pieces, std::string_view separator)
{
    std::string text;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            text += separator;
        text += pieces[i];
    }
    return text;
}

bool containsSeparator(std::string_view text)
{
    return std::any_of(VocabParser::separators.begin(), VocabParser::separators.end(),
        [&](std::string_view separator) { return text.find(separator) != std::string_view::npos; });
}

template <class Visit> void forEachReadableLine(std::string_view text, Visit visit)
{
    const std::vector<std::string> all = lines(text);
    for (std::size_t index = 0; index < all.size(); ++index) {
        const std::string_view trimmed = unicode::trimBlanks(all[index]);
        if (trimmed.empty() || isComment(trimmed))
            continue;
        if (auto entry = VocabParser::parseLine(trimmed))
            visit(index, all[index], std::move(*entry));
    }
}

} // namespace

std::vector<std::string> lines(std::string_view text)
{
    std::vector<std::string> result(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            result.emplace_back();
        } else {
            result.back() += c;
        }
    }
    return result;
}

std::vector<VoiceSettingsVocabRow> rows(std::string_view text)
{
    std::vector<VoiceSettingsVocabRow> result;
    forEachReadableLine(text, [&](std::size_t index, const std::string& raw, VocabEntry entry) {
        const bool active = result.size() < VocabParser::maxEntries;
        result.push_back({ index, raw, std::move(entry), active });
    });
    return result;
}

std::vector<std::pair<std::size_t, VocabEntry>> rowsForValidation(std::string_view text)
{
    std::vector<std::pair<std::size_t, VocabEntry>> result;
    forEachReadableLine(text,
        [&](std::size_t index, const std::string&, VocabEntry entry) { result.emplace_back(index, std::move(entry)); });
    return result;
}

std::vector<VoiceSettingsVocabRow> filtered(const std::vector<VoiceSettingsVocabRow>& all, std::string_view search)
{
    const std::string_view trimmed = unicode::trimWhitespaceAndNewlines(search);
    if (trimmed.empty())
        return all;
    const std::string needle = unicode::foldedCase(trimmed);
    const auto contains
        = [&](const std::string& text) { return unicode::foldedCase(text).find(needle) != std::string::npos; };
    std::vector<VoiceSettingsVocabRow> result;
    for (const VoiceSettingsVocabRow& row : all) {
        if (contains(row.entry.word) || std::any_of(row.entry.soundsLike.begin(), row.entry.soundsLike.end(), contains))
            result.push_back(row);
    }
    return result;
}

std::vector<std::string> readingList(std::string_view readings)
{
    std::vector<std::string> list;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= readings.size();) {
        std::size_t separatorSize = 0;
        if (i < readings.size()) {
            for (std::string_view separator : VocabParser::listSeparators)
                if (readings.substr(i).starts_with(separator))
                    separatorSize = separator.size();
            if (separatorSize == 0) {
                ++i;
                continue;
            }
        }
        const std::string_view piece = unicode::trimWhitespaceAndNewlines(readings.substr(start, i - start));
        if (!piece.empty())
            list.emplace_back(piece);
        if (i == readings.size())
            break;
        i += separatorSize;
        start = i;
    }
    return list;
}

SaveResult save(std::string_view stored, const std::optional<VoiceSettingsVocabRow>& editing,
    std::string_view typedWord, std::string_view typedReadings)
{
    const std::string word(unicode::trimWhitespaceAndNewlines(typedWord));
    const std::vector<std::string> readings = readingList(typedReadings);
    std::vector<std::string> all = lines(stored);
    const auto refuse = [](const char* message) { return SaveResult { std::nullopt, std::string(message), false }; };

    if (editing && (editing->lineIndex >= all.size() || all[editing->lineIndex] != editing->rawLine))
        return { std::nullopt, std::string(saveConflictMessage), true };
    if (!VocabParser::isValid(word, VocabParser::wordLength))
        return refuse("表記を1〜50文字で入力してください。");
    if (isComment(word))
        return refuse("表記の先頭に # は使えません。");
    if (unicode::containsLineBreak(word) || unicode::containsLineBreak(typedReadings))
        return refuse("1つの単語を、改行せずに入力してください。");
    if (containsSeparator(word) || containsSeparator(typedReadings))
        return refuse("→ や = は区切り記号に使うため、表記・読みには入れられません。");
    if (readings.size() > VocabParser::maxSoundsLike)
        return refuse("読みは1つの単語につき5つまで登録できます。");
    for (const std::string& reading : readings)
        if (!VocabParser::isValid(reading, VocabParser::soundsLikeLength))
            return refuse("読みはそれぞれ2〜50文字で入力してください。1文字の読みは使えません。");
    // The saved line begins with the first reading: one beginning with "#" would make it a comment.
    for (const std::string& reading : readings)
        if (isComment(reading))
            return refuse("読みの先頭に # は使えません。");
    std::set<std::string> distinct;
    for (const std::string& reading : readings)
        distinct.insert(unicode::foldedCaseAndDiacritics(reading));
    if (distinct.size() != readings.size())
        return refuse("同じ読みが重複しています。");
    const std::vector<std::pair<std::size_t, VocabEntry>> existing = rowsForValidation(stored);
    const std::string folded = unicode::foldedCaseAndDiacritics(word);
    for (const auto& [index, entry] : existing) {
        if (editing && index == editing->lineIndex)
            continue;
        if (unicode::foldedCaseAndDiacritics(entry.word) == folded)
            return refuse("同じ表記の単語がすでに登録されています。その単語を編集してください。");
    }
    if (!editing && existing.size() >= VocabParser::maxEntries)
        return refuse("登録できるのは100語までです。単語を削除してから追加してください。");

    const std::string line = readings.empty() ? word : joined(readings, ", ") + " → " + word;
    if (editing)
        all[editing->lineIndex] = line;
    else if (all.back().empty())
        all.back() = line;
    else
        all.push_back(line);
    return { joined(all, "\n"), std::nullopt, false };
}

std::optional<std::string> remove(std::string_view stored, const VoiceSettingsVocabRow& row)
{
    std::vector<std::string> all = lines(stored);
    if (row.lineIndex >= all.size() || all[row.lineIndex] != row.rawLine)
        return std::nullopt;
    all.erase(all.begin() + static_cast<std::ptrdiff_t>(row.lineIndex));
    return joined(all, "\n");
}

} // namespace VoiceSettingsVocab

} // namespace veskaro
