#pragma once

#include "platform/AudioFile.h"

#include <cstddef>
#include <string_view>

namespace veskaro {

// Every limit and format decision about one recording.
namespace RecordingPolicy {

// Seconds after which the controller stops recording and asks for confirmation.
inline constexpr double maximumDuration = 600;
// Shorter recordings are not sent.
inline constexpr double minimumDuration = 0.25;
// The Base64 text of the largest accepted recording (4,500,000 bytes).
inline constexpr std::size_t maximumBase64Characters = 6'000'000;
inline constexpr std::string_view mimeType = "audio/mp4";
inline constexpr std::string_view fileExtension = "m4a";

// AAC in an MPEG-4 file, 16 kHz mono at 48 kbit/s, encoder quality high.
inline constexpr platform::AudioFileSettings settings {
    .formatId = platform::audioFormatMPEG4AAC,
    .sampleRate = 16000.0,
    .numberOfChannels = 1,
    .encoderBitRate = 48000,
    .encoderAudioQuality = 96,
};

// Whether a recording of `byteCount` bytes may be sent.
bool accepts(std::size_t byteCount);
// Timeout of the dictation request for a recording of `duration` seconds.
double requestTimeout(double duration);

} // namespace RecordingPolicy

} // namespace veskaro
