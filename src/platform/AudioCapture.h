#pragma once

#include "platform/Installed.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace veskaro::platform {

enum class MicrophoneAuthorization { notDetermined, restricted, denied, authorized };

// Sample rate in Hz and number of interleaved channels.
struct AudioFormat {
    int sampleRate = 0;
    int channels = 0;
    bool operator==(const AudioFormat&) const = default;
};

// Receives `frames` frames of interleaved samples in [-1, 1], on the capture thread.
using SampleSink = std::function<void(const float* samples, std::size_t frames, AudioFormat format)>;

// One running capture from the default input.
class AudioCaptureStream {
public:
    virtual ~AudioCaptureStream() = default;
    // False once capture has ended by itself (the device or the audio server went away, or it could
    // not be opened after all); the samples delivered until then stay valid.
    virtual bool isRunning() const = 0;
    // Ends capture. When it returns the sink is never called again. Never waits for the audio server,
    // only for a sink call in progress.
    virtual void stop() = 0;
};

// The microphone. There is no per-application grant on every platform: where there is none, capture
// is authorised exactly when a capture source exists.
class AudioCapture {
public:
    virtual ~AudioCapture() = default;
    // Never blocks on the audio server for long: may answer what it learnt moments ago.
    virtual MicrophoneAuthorization authorizationStatus() = 0;
    // Asks for access (where the platform asks); the answer arrives once, on any thread.
    virtual void requestAccess(std::function<void(bool granted)> completion) = 0;
    // Starts capturing from the default input, preferably in `preferred`. Null when capture cannot
    // start (no capture source, no audio server); then the sink is never called.
    virtual std::unique_ptr<AudioCaptureStream> start(AudioFormat preferred, SampleSink sink) = 0;
};

inline AudioCapture& audioCapture() { return Installed<AudioCapture>::get(); }

} // namespace veskaro::platform
