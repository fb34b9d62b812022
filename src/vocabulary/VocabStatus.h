#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace veskaro {

// The vocabulary window's status line: how many entries the text gives and what went wrong.
struct VocabStatus {
    std::string text;
    bool warning = false; // shown in the bar's warning colour

    bool operator==(const VocabStatus&) const = default;
};

// From what the parser found: the number of entries, the 1-based numbers of the unreadable lines and
// whether entries beyond the limit were cut off.
VocabStatus vocabStatus(std::size_t entryCount, const std::vector<std::size_t>& invalidLines, bool truncated);

// Whether the stored vocabulary differs from the text the window was filled with. Canonically
// equivalent texts (composed or decomposed kana, say) are the same text.
bool vocabChangedElsewhere(const std::string& stored, const std::string& loaded);

} // namespace veskaro
