#pragma once

#include <cstdint>
#include <vector>

namespace veskaro {

// A finished recording: the bytes of the whole AAC (.m4a) file and its duration in seconds.
struct RecordedAudio {
    std::vector<std::uint8_t> data;
    double duration = 0;
};

} // namespace veskaro
