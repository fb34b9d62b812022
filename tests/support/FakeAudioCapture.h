#pragma once

#include "platform/AudioCapture.h"

#include <memory>
#include <vector>

namespace veskaro::test {

// A microphone whose samples the test hands over with feed(), on the test's thread.
class FakeAudioCapture final : public platform::AudioCapture {
public:
    platform::MicrophoneAuthorization status = platform::MicrophoneAuthorization::authorized;
    bool startFails = false;
    // What the source delivers, whatever was preferred.
    platform::AudioFormat sourceFormat { 16000, 1 };
    platform::AudioFormat lastPreferred {};

    platform::MicrophoneAuthorization authorizationStatus() override { return status; }
    void requestAccess(std::function<void(bool granted)> completion) override;
    std::unique_ptr<platform::AudioCaptureStream> start(
        platform::AudioFormat preferred, platform::SampleSink sink) override;

    // Hands interleaved samples in `sourceFormat` to the running stream, in blocks of `blockFrames`;
    // false when no stream runs.
    bool feed(const std::vector<float>& samples, std::size_t blockFrames = 320);
    // The source goes away: the running stream ends by itself.
    void disconnect();

private:
    struct State;
    class Stream;
    std::shared_ptr<State> running_;
};

// `seconds` of a sine of `amplitude` in `format`; channel 0 only when `firstChannelOnly`.
std::vector<float> sineWave(platform::AudioFormat format, double seconds, double amplitude, double frequency = 440,
    bool firstChannelOnly = false);

} // namespace veskaro::test
