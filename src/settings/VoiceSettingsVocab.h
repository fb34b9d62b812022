#pragma once

#include "vocabulary/VocabEntry.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veskaro {

// One readable line of the vocabulary text as the dictionary section lists it.
struct VoiceSettingsVocabRow {
    std::size_t lineIndex = 0; // zero-based, after the line breaks were made LF
    std::string rawLine; // exactly as stored, untrimmed, without its line break
    VocabEntry entry;
    bool isActive = true; // among the first 100 readable lines, the ones sent with a dictation

    // The line index, a colon and the raw line: a row keeps its identity only while both stay.
    std::string id() const { return std::to_string(lineIndex) + ":" + rawLine; }
    bool operator==(const VoiceSettingsVocabRow&) const = default;
};

// One opening of the word editor: a new word (no row) or the row being edited.
struct VoiceSettingsVocabDraft {
    std::string id; // a fresh UUID for every opening
    std::optional<VoiceSettingsVocabRow> row;

    static VoiceSettingsVocabDraft make(std::optional<VoiceSettingsVocabRow> row);
    bool operator==(const VoiceSettingsVocabDraft&) const = default;
};

// The rules of the dictionary section on the stored vocabulary text. Pure functions.
namespace VoiceSettingsVocab {

// CR LF and then CR become LF; split at every LF. A text ending in a line break gives an empty last
// line; the empty text gives one empty line.
std::vector<std::string> lines(std::string_view text);
// The readable lines: trimmed of blanks, comments ("#", "＃") and empty lines skipped, parsed one by one.
std::vector<VoiceSettingsVocabRow> rows(std::string_view text);
// Index and entry of every readable line, without a limit.
std::vector<std::pair<std::size_t, VocabEntry>> rowsForValidation(std::string_view text);
// The rows whose word or one of whose readings contains the search text (trimmed, case-insensitive);
// all of them for an empty search.
std::vector<VoiceSettingsVocabRow> filtered(const std::vector<VoiceSettingsVocabRow>& rows, std::string_view search);
// The readings typed in the editor: split at ",", "、" and "，", each trimmed, empty pieces dropped.
std::vector<std::string> readingList(std::string_view readings);

// The outcome of saving one word: the text to store, or the message of the first failed check.
struct SaveResult {
    std::optional<std::string> text;
    std::optional<std::string> message;
    bool conflict = false; // the edited line changed behind the window
};
// Checks the word and readings as typed against the stored text and builds the text with the word's
// line in place (edited row) or at the end (new word), with LF line breaks.
SaveResult save(std::string_view stored, const std::optional<VoiceSettingsVocabRow>& editing, std::string_view word,
    std::string_view readings);
// The stored text without the row's line, with LF line breaks; none when the line at the row's index is
// not the row's line any more.
std::optional<std::string> remove(std::string_view stored, const VoiceSettingsVocabRow& row);

inline constexpr const char* saveConflictMessage
    = "この単語は別の画面で変更されました。閉じて、もう一度編集してください。";
inline constexpr const char* deleteConflictMessage
    = "この単語は別の画面で変更されました。内容を確認して、もう一度操作してください。";

} // namespace VoiceSettingsVocab

} // namespace veskaro
