#pragma once

#include "platform/AudioCapture.h"
#include "platform/Installed.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace veskaro::platform {

// The four-character code 'aac ' of MPEG-4 AAC.
inline constexpr std::uint32_t audioFormatMPEG4AAC = 0x61616320;

// What an encoded audio file holds, in the terms of the platform's audio recorder.
struct AudioFileSettings {
    std::uint32_t formatId = 0;
    double sampleRate = 0;
    int numberOfChannels = 0;
    int encoderBitRate = 0; // bit/s
    int encoderAudioQuality = 0; // 0 (lowest) to 127 (highest)
    bool operator==(const AudioFileSettings&) const = default;
};

// One AAC file being written. Not thread-safe: one thread at a time.
class AacFileWriter {
public:
    // Closes the file if finish() was not called; the file stays, incomplete.
    virtual ~AacFileWriter() = default;
    // Encodes interleaved samples in [-1, 1] of `format`, converting them to the file's rate and
    // channels. False after an encoding or write error; the writer then ignores further samples.
    virtual bool write(const float* samples, std::size_t frames, AudioFormat format) = 0;
    // Encodes what is buffered and completes the file. False when the file is unusable.
    virtual bool finish() = 0;
};

class AudioFiles {
public:
    virtual ~AudioFiles() = default;
    // A directory only this user can enter, for short-lived files; empty when there is none.
    virtual std::string temporaryDirectory() = 0;
    // Gets ready, off the caller's thread, to create files of these settings without delay (the
    // encoder opened ahead). Optional: creating works without it.
    virtual void prepare(const AudioFileSettings&) { }
    // Creates the file at `path` (it must not exist yet; mode 0600) with an AAC encoder in an MPEG-4
    // container. Null when the settings are not supported or the file or encoder cannot be made; no
    // file is left then.
    virtual std::unique_ptr<AacFileWriter> createAacFile(const std::string& path, const AudioFileSettings& settings)
        = 0;
};

inline AudioFiles& audioFiles() { return Installed<AudioFiles>::get(); }

} // namespace veskaro::platform
