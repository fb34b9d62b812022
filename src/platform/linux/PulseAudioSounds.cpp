#include "platform/linux/PulseAudioSounds.h"

#include "platform/linux/FfmpegHandles.h"
#include "platform/linux/Logging.h"

#include "platform/linux/PulseLibrary.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

namespace veskaro::platform::linux_impl {

namespace {

// The system sounds are short; anything longer is not one.
constexpr std::size_t maximumSoundBytes = 4u << 20;
// A sound asked for while it was still being prepared still plays if it is ready within this time.
constexpr auto lateSoundLimit = std::chrono::seconds(1);
const char* const soundNames[] = { "Tink", "Pop", "Basso" };

struct DecodedSound {
    pa_sample_spec format {};
    std::vector<std::uint8_t> bytes;
};

// The whole file as interleaved floats at its own rate and channels; none when it cannot be decoded.
std::optional<DecodedSound> decodeSound(const std::string& path)
{
    if (!loadFfmpeg())
        return std::nullopt;
    const auto& av = ffmpeg();
    AVFormatContext* opened = nullptr;
    if (av.avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0)
        return std::nullopt;
    AVInputHandle format(opened);
    const AVCodec* decoder = nullptr;
    int index = av.avformat_find_stream_info(format.get(), nullptr) < 0
        ? -1
        : av.av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (index < 0 || !decoder)
        return std::nullopt;
    AVCodecHandle codec(av.avcodec_alloc_context3(decoder));
    if (!codec || av.avcodec_parameters_to_context(codec.get(), format->streams[index]->codecpar) < 0
        || av.avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return std::nullopt;
    int channels = codec->ch_layout.nb_channels;
    int rate = codec->sample_rate;
    SwrContext* made = nullptr;
    if (channels < 1 || channels > int(PA_CHANNELS_MAX) || rate <= 0
        || av.swr_alloc_set_opts2(&made, &codec->ch_layout, AV_SAMPLE_FMT_FLT, rate, &codec->ch_layout,
               codec->sample_fmt, rate, 0, nullptr)
            < 0)
        return std::nullopt;
    SwrHandle converter(made);
    AVPacketHandle packet(av.av_packet_alloc());
    AVFrameHandle frame(av.av_frame_alloc());
    if (av.swr_init(converter.get()) < 0 || !packet || !frame)
        return std::nullopt;

    DecodedSound sound { { PA_SAMPLE_FLOAT32LE, std::uint32_t(rate), std::uint8_t(channels) }, {} };
    std::size_t frameBytes = std::size_t(channels) * sizeof(float);
    auto takeFrames = [&] {
        while (av.avcodec_receive_frame(codec.get(), frame.get()) == 0) {
            std::size_t offset = sound.bytes.size();
            sound.bytes.resize(offset + std::size_t(frame->nb_samples) * frameBytes);
            std::uint8_t* out = sound.bytes.data() + offset;
            int converted = av.swr_convert(converter.get(), &out, frame->nb_samples,
                const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
            if (converted < 0 || sound.bytes.size() > maximumSoundBytes)
                return false;
            sound.bytes.resize(offset + std::size_t(converted) * frameBytes);
        }
        return true;
    };
    while (av.av_read_frame(format.get(), packet.get()) >= 0) {
        bool taken
            = packet->stream_index != index || (av.avcodec_send_packet(codec.get(), packet.get()) >= 0 && takeFrames());
        av.av_packet_unref(packet.get());
        if (!taken)
            return std::nullopt;
    }
    if (av.avcodec_send_packet(codec.get(), nullptr) < 0 || !takeFrames() || sound.bytes.empty())
        return std::nullopt;
    return sound;
}

std::string sampleName(const std::string& id) { return "veskaro-voice-" + id; }

} // namespace

std::optional<std::string> soundThemeId(const std::string& name)
{
    static const std::map<std::string, std::string> ids {
        { "Tink", "message-new-instant" },
        { "Pop", "audio-volume-change" },
        { "Basso", "dialog-error" },
    };
    auto found = ids.find(name);
    if (found == ids.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::string> soundThemeFile(const std::string& id)
{
    std::vector<std::string> directories;
    const char* home = std::getenv("HOME");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        directories.push_back(dataHome);
    else if (home && home[0] == '/')
        directories.push_back(std::string(home) + "/.local/share");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::istringstream list(dataDirs && dataDirs[0] ? dataDirs : "/usr/local/share:/usr/share");
    for (std::string directory; std::getline(list, directory, ':');)
        if (!directory.empty() && directory[0] == '/')
            directories.push_back(directory);
    for (const auto& directory : directories)
        for (const char* extension : { ".oga", ".ogg", ".wav" }) {
            std::string path = directory + "/sounds/freedesktop/stereo/" + id + extension;
            std::error_code ignored;
            if (std::filesystem::is_regular_file(path, ignored))
                return path;
        }
    return std::nullopt;
}

// The decoded sounds and what the server's cache holds of them; touched under the loop's lock, except
// `decoded`, which the worker fills once before the first upload reads it, and never changes after.
struct PulseAudioSounds::Cache : std::enable_shared_from_this<Cache> {
    struct Upload {
        Cache* cache = nullptr;
        std::string id;
        pa_stream* stream = nullptr;
        std::size_t written = 0;
    };

    std::map<std::string, DecodedSound> decoded;
    std::atomic<bool> decodedAll { false };
    bool decodeAsked = false;
    // A sound asked for before it was uploaded plays once it is, if that is soon enough.
    std::optional<std::pair<std::string, std::chrono::steady_clock::time_point>> waiting;
    std::map<std::string, bool> uploaded; // per id, on the current connection
    std::map<std::string, std::unique_ptr<Upload>> uploads;

    void decodeOnce()
    {
        if (decodedAll)
            return;
        for (const char* name : soundNames) {
            std::string id = *soundThemeId(name);
            auto file = soundThemeFile(id);
            auto sound = file ? decodeSound(*file) : std::nullopt;
            if (sound)
                decoded[id] = std::move(*sound);
            else
                qCDebug(logAudio) << "no usable sound file for" << id.c_str();
        }
        decodedAll = true;
    }

    void uploadAll(pa_context* context)
    {
        for (const auto& [id, sound] : decoded)
            if (!uploaded[id] && !uploads.count(id))
                upload(context, id);
    }

    void upload(pa_context* context, const std::string& id)
    {
        auto& sound = decoded[id];
        auto job = std::make_unique<Upload>(Upload { this, id, nullptr });
        job->stream = pulse().pa_stream_new(context, sampleName(id).c_str(), &sound.format, nullptr);
        if (!job->stream)
            return;
        pulse().pa_stream_set_state_callback(job->stream, &Cache::onUploadState, job.get());
        pulse().pa_stream_set_write_callback(job->stream, &Cache::onWritable, job.get());
        if (pulse().pa_stream_connect_upload(job->stream, sound.bytes.size()) < 0) {
            pulse().pa_stream_unref(job->stream);
            return;
        }
        uploads[id] = std::move(job);
    }

    static void onWritable(pa_stream* stream, std::size_t requested, void* user)
    {
        auto* job = static_cast<Upload*>(user);
        const auto& bytes = job->cache->decoded[job->id].bytes;
        std::size_t length = std::min(requested, bytes.size() - job->written);
        if (length > 0
            && pulse().pa_stream_write(stream, bytes.data() + job->written, length, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            pulse().pa_stream_disconnect(stream);
            return;
        }
        job->written += length;
        if (job->written == bytes.size()) {
            pulse().pa_stream_set_write_callback(stream, nullptr, nullptr);
            if (pulse().pa_stream_finish_upload(stream) < 0)
                pulse().pa_stream_disconnect(stream);
        }
    }

    static void onUploadState(pa_stream* stream, void* user)
    {
        auto* job = static_cast<Upload*>(user);
        Cache* cache = job->cache;
        switch (pulse().pa_stream_get_state(stream)) {
        case PA_STREAM_TERMINATED:
            cache->uploaded[job->id] = true;
            if (cache->waiting && cache->waiting->first == job->id) {
                if (std::chrono::steady_clock::now() - cache->waiting->second < lateSoundLimit)
                    cache->playNow(pulse().pa_stream_get_context(stream), job->id);
                cache->waiting.reset();
            }
            break;
        case PA_STREAM_FAILED:
            qCDebug(logAudio) << "the sound server did not take the sound" << job->id.c_str();
            break;
        default:
            return;
        }
        pulse().pa_stream_set_state_callback(stream, nullptr, nullptr);
        pulse().pa_stream_set_write_callback(stream, nullptr, nullptr);
        pulse().pa_stream_unref(stream);
        cache->uploads.erase(job->id); // job is gone from here on
    }

    // Uploads in flight end with their connection.
    void forget()
    {
        for (auto& [id, job] : uploads) {
            pulse().pa_stream_set_state_callback(job->stream, nullptr, nullptr);
            pulse().pa_stream_set_write_callback(job->stream, nullptr, nullptr);
            pulse().pa_stream_disconnect(job->stream);
            pulse().pa_stream_unref(job->stream);
        }
        uploads.clear();
        uploaded.clear();
    }

    struct Played {
        std::weak_ptr<Cache> cache;
        std::string id;
    };

    bool playNow(pa_context* context, const std::string& id)
    {
        pa_proplist* properties = pulse().pa_proplist_new();
        pulse().pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "event");
        pulse().pa_proplist_sets(properties, PA_PROP_EVENT_ID, id.c_str());
        auto* played = new Played { weak_from_this(), id };
        pa_operation* operation = pulse().pa_context_play_sample_with_proplist(
            context, sampleName(id).c_str(), nullptr, PA_VOLUME_NORM, properties, &Cache::onPlayed, played);
        pulse().pa_proplist_free(properties);
        if (!operation) {
            delete played;
            return false;
        }
        pulse().pa_operation_unref(operation);
        return true;
    }

    // A sample the server no longer has (another client removed it, say) is uploaded again for the
    // next time.
    static void onPlayed(pa_context* context, std::uint32_t playing, void* user)
    {
        std::unique_ptr<Played> played(static_cast<Played*>(user));
        auto cache = played->cache.lock();
        if (playing != PA_INVALID_INDEX || !cache)
            return;
        qCDebug(logAudio) << "the sound server did not play" << played->id.c_str();
        cache->uploaded[played->id] = false;
        if (!cache->uploads.count(played->id))
            cache->upload(context, played->id);
    }
};

PulseAudioSounds::PulseAudioSounds()
    : connection_(PulseConnection::shared())
    , cache_(std::make_shared<Cache>())
    , listener_(std::make_shared<PulseConnection::Listener>())
{
    // A new connection gets what was decoded; the decoding itself waits for the first sound, so that
    // loading FFmpeg does not slow the start down.
    listener_->ready = [cache = cache_.get()](pa_context* context) {
        if (cache->decodedAll)
            cache->uploadAll(context);
    };
    listener_->lost = [cache = cache_.get()] { cache->forget(); };
    connection_->listen(listener_);
}

PulseAudioSounds::~PulseAudioSounds()
{
    PulseConnection::Lock lock(*connection_);
    connection_->removeListener(listener_.get());
    cache_->forget();
}

bool PulseAudioSounds::play(const std::string& name)
{
    std::optional<std::string> id = soundThemeId(name);
    if (!id)
        return false;
    PulseConnection::Lock lock(*connection_);
    pa_context* context = lock.context();
    if (!context) {
        lock.connectIfLost();
        return false;
    }
    if (cache_->uploaded[*id])
        return cache_->playNow(context, *id);
    cache_->waiting.emplace(*id, std::chrono::steady_clock::now());
    if (!std::exchange(cache_->decodeAsked, true))
        connection_->worker().async([cache = std::weak_ptr<Cache>(cache_), connection = connection_.get()] {
            auto strong = cache.lock();
            if (!strong)
                return;
            strong->decodeOnce();
            PulseConnection::Lock decodedLock(*connection);
            if (pa_context* ready = decodedLock.context())
                strong->uploadAll(ready);
        });
    return true;
}

} // namespace veskaro::platform::linux_impl
