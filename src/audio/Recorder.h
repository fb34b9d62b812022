#pragma once

#include "audio/RecordedAudio.h"

#include <memory>
#include <optional>
#include <string>

namespace veskaro {

// Records one recording at a time from the default microphone into a temporary AAC file. Main thread
// only; the samples are encoded on the capture thread. Does not check the microphone permission.
class Recorder {
public:
    Recorder();
    // Deletes whatever recording is left.
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Gets the encoder ready in the background, so that the first recording starts as quickly as
    // the later ones. Once the application has started: loading the encoder takes a while.
    void prepare();
    // Begins a new recording, dropping any earlier one; true when the microphone is recording.
    bool start();
    // Ends the recording, reads and deletes its file. None when there is no file or it cannot be read.
    std::optional<RecordedAudio> stop();
    // Ends the recording and deletes its file unread.
    void discard();
    // Ends recording but keeps the file and the duration for a later stop().
    void pauseForConfirmation();
    // The input level from 0 to 1 for the level meter; 0 when not recording.
    double normalizedLevel() const;
    bool isRecording() const;

private:
    struct Capture;
    void endCapture();

    std::unique_ptr<Capture> recorder_;
    double stoppedDuration_ = 0;
    std::optional<std::string> currentURL_;
};

} // namespace veskaro
