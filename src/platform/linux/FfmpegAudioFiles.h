#pragma once

#include "platform/AudioFile.h"

#include <mutex>

namespace veskaro::platform::linux_impl {

// AAC files through FFmpeg (the native `aac` encoder, the MPEG-4 muxer used for .m4a), written to a
// descriptor we opened ourselves so that the file is ours alone from the first byte. Temporary files
// go to $XDG_RUNTIME_DIR, or to a private folder of our own when that is unset or not private.
class FfmpegAudioFiles : public AudioFiles {
public:
    FfmpegAudioFiles() = default;
    // Removes our own temporary folder if it is empty.
    ~FfmpegAudioFiles() override;

    std::string temporaryDirectory() override;
    std::unique_ptr<AacFileWriter> createAacFile(const std::string& path, const AudioFileSettings& settings) override;

private:
    std::mutex mutex_;
    std::string ownDirectory_;
};

} // namespace veskaro::platform::linux_impl
