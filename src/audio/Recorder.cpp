#include "audio/Recorder.h"

#include "audio/RecordingPolicy.h"
#include "platform/AudioCapture.h"
#include "platform/AudioFile.h"
#include "platform/RandomUuid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace veskaro {

namespace {

// What the platform meter reads for silence.
constexpr double silencePower = -160;
constexpr double meterFloor = -55;

// Average (RMS) power of channel 0 in dB relative to full scale.
double averagePower(const float* samples, std::size_t frames, int channels)
{
    if (frames == 0 || channels <= 0)
        return silencePower;
    double sum = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        double sample = samples[i * static_cast<std::size_t>(channels)];
        sum += sample * sample;
    }
    double meanSquare = sum / static_cast<double>(frames);
    if (!(meanSquare > 0))
        return silencePower;
    return std::max(silencePower, 10 * std::log10(meanSquare));
}

void removeFile(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

std::optional<std::vector<std::uint8_t>> readFile(const std::string& path)
{
    // Read at its known size in one go: a growing buffer would hold up to twice the recording.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return std::nullopt;
    std::streamoff size = in.tellg();
    if (size < 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return std::nullopt;
    return bytes;
}

} // namespace

// The running recording: the capture stream feeding the file writer on the capture thread. The
// writer and the counters belong to that thread until the stream has stopped.
struct Recorder::Capture {
    struct Shared {
        std::unique_ptr<platform::AacFileWriter> writer;
        std::atomic<double> seconds { 0 };
        std::atomic<double> power { silencePower };
        bool failed = false;
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::unique_ptr<platform::AudioCaptureStream> stream;

    // Stops capture and completes the file; false when the file is unusable.
    bool finish()
    {
        stream->stop();
        return !shared->failed && shared->writer->finish();
    }
};

Recorder::Recorder() = default;

void Recorder::prepare() { platform::audioFiles().prepare(RecordingPolicy::settings); }

Recorder::~Recorder() { discard(); }

bool Recorder::start()
{
    discard();

    std::string directory = platform::audioFiles().temporaryDirectory();
    if (directory.empty())
        return false;
    std::string path = (std::filesystem::path(directory)
        / (platform::randomUuid() + "." + std::string(RecordingPolicy::fileExtension)))
                           .string();

    auto capture = std::make_unique<Capture>();
    capture->shared->writer = platform::audioFiles().createAacFile(path, RecordingPolicy::settings);
    if (!capture->shared->writer)
        return false;

    capture->stream = platform::audioCapture().start(
        { static_cast<int>(RecordingPolicy::settings.sampleRate), RecordingPolicy::settings.numberOfChannels },
        [shared = capture->shared.get()](const float* samples, std::size_t frames, platform::AudioFormat format) {
            if (shared->failed || frames == 0 || format.sampleRate <= 0 || format.channels <= 0)
                return;
            shared->power.store(averagePower(samples, frames, format.channels));
            if (!shared->writer->write(samples, frames, format)) {
                shared->failed = true;
                return;
            }
            shared->seconds.store(shared->seconds.load() + static_cast<double>(frames) / format.sampleRate);
        });
    if (!capture->stream) {
        capture->shared->writer.reset();
        removeFile(path);
        return false;
    }

    recorder_ = std::move(capture);
    currentURL_ = path;
    return true;
}

void Recorder::endCapture()
{
    if (!recorder_)
        return;
    bool usable = recorder_->finish();
    stoppedDuration_ = recorder_->shared->seconds.load();
    recorder_.reset();
    // An incomplete file would only fail at the service: treat it as unreadable.
    if (!usable && currentURL_) {
        removeFile(*currentURL_);
        currentURL_.reset();
    }
}

void Recorder::pauseForConfirmation() { endCapture(); }

std::optional<RecordedAudio> Recorder::stop()
{
    endCapture();
    if (!currentURL_)
        return std::nullopt;
    auto bytes = readFile(*currentURL_);
    double duration = stoppedDuration_;
    discard();
    if (!bytes)
        return std::nullopt;
    return RecordedAudio { std::move(*bytes), duration };
}

void Recorder::discard()
{
    if (recorder_) {
        recorder_->stream->stop();
        recorder_.reset();
    }
    stoppedDuration_ = 0;
    if (currentURL_) {
        removeFile(*currentURL_);
        currentURL_.reset();
    }
}

double Recorder::normalizedLevel() const
{
    if (!isRecording())
        return 0;
    double power = recorder_->shared->power.load();
    double level = (power - meterFloor) / -meterFloor;
    if (std::isnan(level))
        return 0;
    return std::clamp(level, 0.0, 1.0);
}

bool Recorder::isRecording() const { return recorder_ && recorder_->stream->isRunning(); }

} // namespace veskaro
