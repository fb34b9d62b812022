#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veskaro::test {

// What FFmpeg reads back from an audio file: its first audio stream, decoded in full.
struct DecodedAudio {
    std::string container; // the demuxer's name list, "mov,mp4,m4a,3gp,3g2,mj2" for MPEG-4
    std::string codec;
    int sampleRate = 0;
    int channels = 0;
    double seconds = 0; // the stream's duration as the container states it
    double decodedSeconds = 0; // decoded samples over the rate; up to one AAC frame more than `seconds`
    double rms = 0; // of channel 0
};

std::optional<DecodedAudio> decodeAudio(const std::vector<std::uint8_t>& bytes);

} // namespace veskaro::test
