#pragma once

#include "platform/AudioCapture.h"
#include "platform/linux/ThreadQueue.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace veskaro::platform::linux_impl {

// The default input through the PulseAudio simple API (PipeWire serves it too), read on a capture
// thread of its own in blocks of 20 ms. Authorised when the server has a capture source that is not
// the monitor of an output; that is learnt on a probe thread, so that the main thread never waits for
// the server except, at most briefly, for the very first answer.
class PulseAudioCapture final : public AudioCapture {
public:
    PulseAudioCapture();
    ~PulseAudioCapture() override;

    MicrophoneAuthorization authorizationStatus() override;
    void requestAccess(std::function<void(bool granted)> completion) override;
    std::unique_ptr<AudioCaptureStream> start(AudioFormat preferred, SampleSink sink) override;

private:
    using Clock = std::chrono::steady_clock;
    bool probe();
    bool knownSourceExists();

    std::mutex mutex_;
    std::condition_variable probed_;
    std::optional<bool> sourceExists_;
    bool probing_ = false;
    Clock::time_point lastProbe_ {};
    // Last: its thread stops before the state above goes away.
    ThreadQueue probes_ { "audio-probe", 1 };
};

} // namespace veskaro::platform::linux_impl
