#include "platform/linux/PulseAudioCapture.h"

#include "platform/linux/CHandle.h"

#include <pulse/pulseaudio.h>
#include <pulse/simple.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace veskaro::platform::linux_impl {

namespace {

constexpr const char* clientName = "VESKARO Voice";
constexpr auto probeTimeout = std::chrono::seconds(2);
// A probe is repeated at most this often; the status in between is the last one learnt.
constexpr auto probeInterval = std::chrono::seconds(1);
constexpr auto firstAnswerWait = std::chrono::milliseconds(500);
constexpr double blockSeconds = 0.02;
// How long start() waits to learn whether the server opened the stream.
constexpr auto openTimeout = std::chrono::seconds(2);

void closeContext(pa_context* context)
{
    pa_context_disconnect(context);
    pa_context_unref(context);
}

void noteSource(pa_context*, const pa_source_info* info, int eol, void* found)
{
    if (eol == 0 && info && info->monitor_of_sink == PA_INVALID_INDEX)
        *static_cast<bool*>(found) = true;
}

// Asks the server (without starting one) whether it has a capture source; false when it cannot be
// reached within the timeout.
bool captureSourceExists()
{
    CHandle<pa_mainloop, pa_mainloop_free> loop(pa_mainloop_new());
    if (!loop)
        return false;
    CHandle<pa_context, closeContext> context(pa_context_new(pa_mainloop_get_api(loop.get()), clientName));
    if (!context || pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    bool found = false;
    CHandle<pa_operation, pa_operation_unref> listing;
    auto deadline = std::chrono::steady_clock::now() + probeTimeout;
    while (true) {
        pa_context_state_t state = pa_context_get_state(context.get());
        if (!PA_CONTEXT_IS_GOOD(state))
            return false;
        if (state == PA_CONTEXT_READY && !listing) {
            listing.reset(pa_context_get_source_info_list(context.get(), &noteSource, &found));
            if (!listing)
                return false;
        }
        if (listing && pa_operation_get_state(listing.get()) != PA_OPERATION_RUNNING)
            return found;
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        if (pa_mainloop_prepare(loop.get(), static_cast<int>(left.count())) < 0 || pa_mainloop_poll(loop.get()) < 0
            || pa_mainloop_dispatch(loop.get()) < 0)
            return false;
    }
}

// What the capture thread and the stream share; the thread keeps it after the stream has gone.
struct StreamState {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<bool> opened; // under mutex
    bool stopped = false; // under mutex; the sink runs under it too
    SampleSink sink;
    AudioFormat format;
    std::atomic<bool> ended { false };
};

void capture(const std::shared_ptr<StreamState>& state)
{
    AudioFormat format = state->format;
    pa_sample_spec sampleFormat { PA_SAMPLE_FLOAT32LE, static_cast<std::uint32_t>(format.sampleRate),
        static_cast<std::uint8_t>(format.channels) };
    std::size_t frames = static_cast<std::size_t>(format.sampleRate * blockSeconds);
    std::vector<float> block(frames * static_cast<std::size_t>(format.channels));
    std::size_t bytes = block.size() * sizeof(float);
    pa_buffer_attr attributes { static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
        static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(bytes) };
    int error = 0;
    pa_simple* connection = pa_simple_new(
        nullptr, clientName, PA_STREAM_RECORD, nullptr, "Dictation", &sampleFormat, nullptr, &attributes, &error);
    {
        std::lock_guard lock(state->mutex);
        state->opened = connection != nullptr;
        state->answered.notify_all();
    }
    while (connection) {
        if (pa_simple_read(connection, block.data(), bytes, &error) < 0)
            break;
        std::lock_guard lock(state->mutex);
        if (state->stopped)
            break;
        state->sink(block.data(), frames, format);
    }
    if (connection)
        pa_simple_free(connection);
    state->ended.store(true);
}

class PulseAudioStream final : public AudioCaptureStream {
public:
    explicit PulseAudioStream(std::shared_ptr<StreamState> state)
        : state_(std::move(state))
    {
    }
    ~PulseAudioStream() override { stop(); }

    bool isRunning() const override { return !state_->ended.load(); }

    // The thread may still be waiting for the server; it notices at its next block and leaves.
    void stop() override
    {
        std::lock_guard lock(state_->mutex);
        state_->stopped = true;
        state_->sink = nullptr;
    }

private:
    std::shared_ptr<StreamState> state_;
};

} // namespace

PulseAudioCapture::PulseAudioCapture()
{
    std::lock_guard lock(mutex_);
    probing_ = true;
    probes_.async([this] { probe(); });
}

PulseAudioCapture::~PulseAudioCapture() = default;

bool PulseAudioCapture::probe()
{
    bool exists = captureSourceExists();
    std::lock_guard lock(mutex_);
    sourceExists_ = exists;
    probing_ = false;
    lastProbe_ = Clock::now();
    probed_.notify_all();
    return exists;
}

bool PulseAudioCapture::knownSourceExists()
{
    std::unique_lock lock(mutex_);
    if (!sourceExists_)
        probed_.wait_for(lock, firstAnswerWait, [this] { return sourceExists_.has_value(); });
    if (!probing_ && sourceExists_ && Clock::now() - lastProbe_ >= probeInterval) {
        probing_ = true;
        probes_.async([this] { probe(); });
    }
    return sourceExists_.value_or(false);
}

MicrophoneAuthorization PulseAudioCapture::authorizationStatus()
{
    return knownSourceExists() ? MicrophoneAuthorization::authorized : MicrophoneAuthorization::denied;
}

void PulseAudioCapture::requestAccess(std::function<void(bool granted)> completion)
{
    probes_.async([this, completion = std::move(completion)] {
        bool granted = probe();
        if (completion)
            completion(granted);
    });
}

std::unique_ptr<AudioCaptureStream> PulseAudioCapture::start(AudioFormat preferred, SampleSink sink)
{
    if (!sink || preferred.sampleRate < 8000 || preferred.sampleRate > 192000 || preferred.channels < 1
        || preferred.channels > 2 || !knownSourceExists())
        return nullptr;
    auto state = std::make_shared<StreamState>();
    state->sink = std::move(sink);
    state->format = preferred;
    try {
        std::thread(capture, state).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    // A source that exists may still refuse the stream; that is no start. A server too slow to answer
    // counts the same, and the thread leaves on its own once it hears back.
    std::unique_lock lock(state->mutex);
    if (!state->answered.wait_for(lock, openTimeout, [&] { return state->opened.has_value(); }) || !*state->opened) {
        state->stopped = true;
        state->sink = nullptr;
        return nullptr;
    }
    lock.unlock();
    return std::make_unique<PulseAudioStream>(std::move(state));
}

} // namespace veskaro::platform::linux_impl
