#pragma once

#include "vocabulary/VocabEntry.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veskaro {

// The parsed vocabulary: entries in text order, the 1-based numbers of unreadable lines (ascending), and
// whether a further valid entry beyond the limit was found.
struct VocabParseResult {
    std::vector<VocabEntry> entries;
    std::vector<std::size_t> invalidLines;
    bool truncated = false;

    bool operator==(const VocabParseResult&) const = default;
};

// A closed range of lengths in Unicode scalars.
struct ScalarRange {
    std::size_t min;
    std::size_t max;
};

// The vocabulary text format: one entry per line, "readings => word" or the word alone. Lengths count
// Unicode scalars. Any text parses; ill-formed UTF-8 reads as U+FFFD.
namespace VocabParser {

inline constexpr std::size_t maxEntries = 100;
inline constexpr ScalarRange wordLength { 1, 50 };
inline constexpr ScalarRange soundsLikeLength { 2, 50 };
inline constexpr std::size_t maxSoundsLike = 5;
// Tried in this order at each position, so "=>" wins over "=" where both begin.
inline constexpr std::array<std::string_view, 5> separators { "=>", "->", "→", "＝", "=" };
inline constexpr std::array<std::string_view, 3> listSeparators { ",", "、", "，" };

VocabParseResult parseDetailed(std::string_view text);
std::vector<VocabEntry> parse(std::string_view text);
// One line, comments not recognised: the word and the readings are trimmed here.
std::optional<VocabEntry> parseLine(std::string_view line);
// The untrimmed texts before and after the leftmost separator; none without a separator.
std::optional<std::pair<std::string, std::string>> splitAtSeparator(std::string_view line);
bool isValid(std::string_view text, ScalarRange range);
// [{"word": ..., "sounds_like": [...]}, ...] as sent to the dictation service.
nlohmann::json jsonArray(const std::vector<VocabEntry>& entries);

} // namespace VocabParser

} // namespace veskaro
