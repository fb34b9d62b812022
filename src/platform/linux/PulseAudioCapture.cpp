#include "platform/linux/PulseAudioCapture.h"

#include "platform/linux/Logging.h"

#include "platform/linux/PulseLibrary.h"

#include <atomic>
#include <vector>

namespace veskaro::platform::linux_impl {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double blockSeconds = 0.01;
// How long start() waits for the server to open the stream, and a caller for the first answer of a
// connection being made.
constexpr auto openTimeout = std::chrono::seconds(2);
constexpr auto firstAnswerWait = std::chrono::milliseconds(500);

} // namespace

// What the server says about its capture sources; touched under the loop's lock.
struct PulseAudioCapture::Sources {
    PulseConnection* connection = nullptr;
    bool known = false; // the list of the current connection has been read
    int capture = 0; // sources that are not the monitor of an output
    unsigned long listings = 0; // lists read so far
    pa_operation* listing = nullptr;
    bool changedMeanwhile = false;
    int counting = 0;

    void list(pa_context* context)
    {
        if (listing) {
            changedMeanwhile = true;
            return;
        }
        counting = 0;
        listing = pulse().pa_context_get_source_info_list(context, &Sources::onSource, this);
    }

    static void onSource(pa_context* context, const pa_source_info* info, int eol, void* user)
    {
        auto* sources = static_cast<Sources*>(user);
        if (eol == 0) {
            if (info && info->monitor_of_sink == PA_INVALID_INDEX)
                ++sources->counting;
            return;
        }
        pulse().pa_operation_unref(sources->listing);
        sources->listing = nullptr;
        if (eol > 0) {
            sources->capture = sources->counting;
            sources->known = true;
            ++sources->listings;
        }
        if (std::exchange(sources->changedMeanwhile, false) && eol > 0)
            sources->list(context);
        sources->connection->notify();
    }

    static void onEvent(pa_context* context, pa_subscription_event_type_t, std::uint32_t, void* user)
    {
        static_cast<Sources*>(user)->list(context);
    }

    void ready(pa_context* context)
    {
        known = false;
        pulse().pa_context_set_subscribe_callback(context, &Sources::onEvent, this);
        if (pa_operation* subscribed
            = pulse().pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SOURCE, nullptr, nullptr))
            pulse().pa_operation_unref(subscribed);
        list(context);
    }

    // Without a server there is nothing to record from.
    void lost()
    {
        if (listing) {
            pulse().pa_operation_cancel(listing);
            pulse().pa_operation_unref(listing);
            listing = nullptr;
        }
        known = true;
        capture = 0;
    }
};

namespace {

// One recording stream, shared by the stream object, the loop's callbacks and the deliveries.
struct Capture : std::enable_shared_from_this<Capture> {
    std::shared_ptr<PulseConnection> connection;
    AudioFormat format;
    Clock::time_point requested = Clock::now();
    std::atomic<bool> ended { false };

    pa_stream* stream = nullptr; // under the loop's lock

    std::mutex mutex; // the sink runs under it
    SampleSink sink;
    bool stopped = false;
    bool delivered = false;

    static void onState(pa_stream* stream, void* user)
    {
        auto* capture = static_cast<Capture*>(user);
        if (!PA_STREAM_IS_GOOD(pulse().pa_stream_get_state(stream))) {
            if (!capture->ended.exchange(true))
                qCDebug(logAudio) << "the recording stream ended:"
                                  << pulse().pa_strerror(
                                         pulse().pa_context_errno(pulse().pa_stream_get_context(stream)));
        }
        capture->connection->notify();
    }

    static void onRead(pa_stream* stream, std::size_t, void* user)
    {
        auto* capture = static_cast<Capture*>(user);
        while (pulse().pa_stream_readable_size(stream) > 0) {
            const void* data = nullptr;
            std::size_t bytes = 0;
            if (pulse().pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
                return;
            // A hole (no data) is a gap the server could not fill: skipped.
            std::vector<float> samples;
            if (data) {
                const auto* first = static_cast<const float*>(data);
                samples.assign(first, first + bytes / sizeof(float));
            }
            pulse().pa_stream_drop(stream);
            if (!samples.empty())
                capture->connection->worker().async(
                    [self = capture->shared_from_this(), samples = std::move(samples)] { self->deliver(samples); });
        }
    }

    void deliver(const std::vector<float>& samples)
    {
        std::lock_guard lock(mutex);
        if (stopped || !sink)
            return;
        if (!delivered) {
            delivered = true;
            qCDebug(logAudio) << "first block"
                              << std::chrono::duration<double, std::milli>(Clock::now() - requested).count()
                              << "ms after the recording was asked for";
        }
        sink(samples.data(), samples.size() / std::size_t(format.channels), format);
    }

    // Under the loop's lock.
    void disconnect()
    {
        if (!stream)
            return;
        pulse().pa_stream_set_state_callback(stream, nullptr, nullptr);
        pulse().pa_stream_set_read_callback(stream, nullptr, nullptr);
        pulse().pa_stream_disconnect(stream);
        pulse().pa_stream_unref(stream);
        stream = nullptr;
    }
};

class PulseAudioStream final : public AudioCaptureStream {
public:
    explicit PulseAudioStream(std::shared_ptr<Capture> capture)
        : capture_(std::move(capture))
    {
    }
    ~PulseAudioStream() override { stop(); }

    bool isRunning() const override { return !capture_->ended.load(); }

    void stop() override
    {
        {
            std::lock_guard lock(capture_->mutex);
            capture_->stopped = true;
            capture_->sink = nullptr;
        }
        capture_->ended = true;
        PulseConnection::Lock lock(*capture_->connection);
        capture_->disconnect();
    }

private:
    std::shared_ptr<Capture> capture_;
};

} // namespace

PulseAudioCapture::PulseAudioCapture()
    : connection_(PulseConnection::shared())
    , sources_(std::make_shared<Sources>())
    , listener_(std::make_shared<PulseConnection::Listener>())
{
    sources_->connection = connection_.get();
    Sources* sources = sources_.get();
    listener_->ready = [sources](pa_context* context) { sources->ready(context); };
    listener_->lost = [sources] { sources->lost(); };
    connection_->listen(listener_);
}

PulseAudioCapture::~PulseAudioCapture()
{
    PulseConnection::Lock lock(*connection_);
    connection_->removeListener(listener_.get());
    if (pa_context* context = lock.context())
        pulse().pa_context_set_subscribe_callback(context, nullptr, nullptr);
    sources_->lost();
}

MicrophoneAuthorization PulseAudioCapture::authorizationStatus()
{
    PulseConnection::Lock lock(*connection_);
    lock.connectIfLost();
    lock.waitUntil(
        [&] { return sources_->known || (!lock.connecting() && !sources_->listing); }, Clock::now() + firstAnswerWait);
    return sources_->known && sources_->capture > 0 ? MicrophoneAuthorization::authorized
                                                    : MicrophoneAuthorization::denied;
}

void PulseAudioCapture::requestAccess(std::function<void(bool granted)> completion)
{
    connection_->worker().async([connection = connection_, sources = sources_, completion = std::move(completion)] {
        bool granted = false;
        {
            PulseConnection::Lock lock(*connection);
            auto deadline = Clock::now() + openTimeout;
            if (pa_context* context = lock.readyContext(deadline)) {
                unsigned long before = sources->listings;
                sources->list(context);
                lock.waitUntil([&] { return sources->listings > before || !lock.context(); }, deadline);
            }
            granted = sources->known && sources->capture > 0;
        }
        if (completion)
            completion(granted);
    });
}

std::unique_ptr<AudioCaptureStream> PulseAudioCapture::start(AudioFormat preferred, SampleSink sink)
{
    if (!sink || preferred.sampleRate < 8000 || preferred.sampleRate > 192000 || preferred.channels < 1
        || preferred.channels > 2)
        return nullptr;
    auto capture = std::make_shared<Capture>();
    capture->connection = connection_;
    capture->format = preferred;
    capture->sink = std::move(sink);

    PulseConnection::Lock lock(*connection_);
    auto deadline = Clock::now() + openTimeout;
    pa_context* context = lock.readyContext(deadline);
    if (!context || (sources_->known && sources_->capture == 0))
        return nullptr;
    pa_sample_spec format { PA_SAMPLE_FLOAT32LE, std::uint32_t(preferred.sampleRate),
        std::uint8_t(preferred.channels) };
    capture->stream = pulse().pa_stream_new(context, "Dictation", &format, nullptr);
    if (!capture->stream)
        return nullptr;
    pulse().pa_stream_set_state_callback(capture->stream, &Capture::onState, capture.get());
    pulse().pa_stream_set_read_callback(capture->stream, &Capture::onRead, capture.get());
    auto blockBytes = std::uint32_t(preferred.sampleRate * blockSeconds * format.channels * sizeof(float));
    pa_buffer_attr attributes { std::uint32_t(-1), std::uint32_t(-1), std::uint32_t(-1), std::uint32_t(-1),
        blockBytes };
    // A source that exists may still refuse the stream, and a server may be too slow to answer:
    // either is no start.
    bool opened = pulse().pa_stream_connect_record(capture->stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY) == 0
        && lock.waitUntil(
            [&] { return !capture->stream || pulse().pa_stream_get_state(capture->stream) != PA_STREAM_CREATING; },
            deadline)
        && capture->stream && pulse().pa_stream_get_state(capture->stream) == PA_STREAM_READY;
    if (!opened) {
        qCDebug(logAudio) << "the server did not open the recording stream within" << openTimeout.count() << "s";
        capture->disconnect();
        return nullptr;
    }
    return std::make_unique<PulseAudioStream>(std::move(capture));
}

} // namespace veskaro::platform::linux_impl
