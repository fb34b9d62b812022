#pragma once

#include "platform/AudioCapture.h"
#include "platform/linux/PulseConnection.h"

namespace veskaro::platform::linux_impl {

// The default input through PulseAudio (PipeWire serves it too), on the process's one connection to
// the sound server, so that a recording only adds a stream to a connection that is already open.
// Blocks of 10 ms arrive on the connection's thread and are handed to the sink on its worker thread.
// Authorised while the server has a capture source that is not the monitor of an output; the list
// is followed through the server's notices, so that asking costs nothing.
class PulseAudioCapture final : public AudioCapture {
public:
    PulseAudioCapture();
    ~PulseAudioCapture() override;

    MicrophoneAuthorization authorizationStatus() override;
    void requestAccess(std::function<void(bool granted)> completion) override;
    std::unique_ptr<AudioCaptureStream> start(AudioFormat preferred, SampleSink sink) override;

    struct Sources;

private:
    std::shared_ptr<PulseConnection> connection_;
    std::shared_ptr<Sources> sources_;
    std::shared_ptr<PulseConnection::Listener> listener_;
};

} // namespace veskaro::platform::linux_impl
