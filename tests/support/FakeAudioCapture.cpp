#include "support/FakeAudioCapture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veskaro::test {

struct FakeAudioCapture::State {
    platform::SampleSink sink;
    platform::AudioFormat format;
    bool stopped = false;
    bool ended = false;
};

class FakeAudioCapture::Stream final : public platform::AudioCaptureStream {
public:
    explicit Stream(std::shared_ptr<State> state)
        : state_(std::move(state))
    {
    }
    ~Stream() override { stop(); }
    bool isRunning() const override { return !state_->ended && !state_->stopped; }
    void stop() override { state_->stopped = true; }

private:
    std::shared_ptr<State> state_;
};

void FakeAudioCapture::requestAccess(std::function<void(bool granted)> completion)
{
    completion(status == platform::MicrophoneAuthorization::authorized);
}

std::unique_ptr<platform::AudioCaptureStream> FakeAudioCapture::start(
    platform::AudioFormat preferred, platform::SampleSink sink)
{
    lastPreferred = preferred;
    if (startFails)
        return nullptr;
    running_ = std::make_shared<State>();
    running_->sink = std::move(sink);
    running_->format = sourceFormat;
    return std::make_unique<Stream>(running_);
}

bool FakeAudioCapture::feed(const std::vector<float>& samples, std::size_t blockFrames)
{
    if (!running_ || running_->stopped || running_->ended)
        return false;
    auto channels = static_cast<std::size_t>(running_->format.channels);
    std::size_t frames = samples.size() / channels;
    for (std::size_t at = 0; at < frames; at += blockFrames) {
        std::size_t count = std::min(blockFrames, frames - at);
        running_->sink(samples.data() + at * channels, count, running_->format);
    }
    return true;
}

void FakeAudioCapture::disconnect()
{
    if (running_)
        running_->ended = true;
}

std::vector<float> sineWave(
    platform::AudioFormat format, double seconds, double amplitude, double frequency, bool firstChannelOnly)
{
    auto frames = static_cast<std::size_t>(std::lround(seconds * format.sampleRate));
    std::vector<float> samples(frames * static_cast<std::size_t>(format.channels), 0.0f);
    for (std::size_t i = 0; i < frames; ++i) {
        auto value = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * i / format.sampleRate));
        for (int channel = 0; channel < (firstChannelOnly ? 1 : format.channels); ++channel)
            samples[i * static_cast<std::size_t>(format.channels) + static_cast<std::size_t>(channel)] = value;
    }
    return samples;
}

} // namespace veskaro::test
