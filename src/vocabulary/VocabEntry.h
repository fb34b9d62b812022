#pragma once

#include <string>
#include <vector>

namespace veskaro {

// One vocabulary entry: the word the service must write, and up to five readings, in written order.
struct VocabEntry {
    std::string word;
    std::vector<std::string> soundsLike;

    bool operator==(const VocabEntry&) const = default;
};

} // namespace veskaro
