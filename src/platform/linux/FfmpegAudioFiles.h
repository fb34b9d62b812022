#pragma once

#include "platform/AudioFile.h"
#include "platform/linux/FfmpegHandles.h"
#include "platform/linux/ThreadQueue.h"

#include <memory>
#include <mutex>

namespace veskaro::platform::linux_impl {

// AAC files through FFmpeg (the native `aac` encoder, the MPEG-4 muxer used for .m4a), written to a
// descriptor we opened ourselves so that the file is ours alone from the first byte. Temporary files
// go to $XDG_RUNTIME_DIR, or to a private folder of our own when that is unset or not private.
// prepare() loads FFmpeg and opens the encoder on a thread of its own ("audio-files"), so that
// creating a file costs the caller only the file and the container header.
class FfmpegAudioFiles : public AudioFiles {
public:
    FfmpegAudioFiles();
    // Removes our own temporary folder if it is empty.
    ~FfmpegAudioFiles() override;

    std::string temporaryDirectory() override;
    void prepare(const AudioFileSettings& settings) override;
    std::unique_ptr<AacFileWriter> createAacFile(const std::string& path, const AudioFileSettings& settings) override;

private:
    std::mutex mutex_;
    std::string ownDirectory_;
    AVCodecHandle spare_; // an encoder opened for spareSettings_, waiting for the next file
    AudioFileSettings spareSettings_ {};
    std::unique_ptr<ThreadQueue> preparer_ = std::make_unique<ThreadQueue>("audio-files", 1);
};

} // namespace veskaro::platform::linux_impl
