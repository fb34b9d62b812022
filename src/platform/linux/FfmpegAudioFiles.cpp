#include "platform/linux/FfmpegAudioFiles.h"

#include "platform/linux/FfmpegHandles.h"
#include "platform/linux/Logging.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace veskaro::platform::linux_impl {

namespace {

void freeIoContext(AVIOContext* io)
{
    ffmpeg().av_freep(&io->buffer);
    ffmpeg().avio_context_free(&io);
}

class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd)
    {
    }
    ~Descriptor() { close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool close()
    {
        if (fd_ < 0)
            return true;
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool isPrivateDirectory(const std::string& path)
{
    struct stat info { };
    return !path.empty() && path.front() == '/' && ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

constexpr int ioBufferSize = 64 * 1024;

bool isSupported(const AudioFileSettings& settings)
{
    return settings.formatId == audioFormatMPEG4AAC && settings.sampleRate >= 8000 && settings.sampleRate <= 96000
        && settings.numberOfChannels >= 1 && settings.numberOfChannels <= 2 && settings.encoderBitRate > 0;
}

// An AAC encoder opened for these settings, for the MPEG-4 muxer (which keeps the codec header in
// the container); null when FFmpeg refuses them.
AVCodecHandle openEncoder(const AudioFileSettings& settings)
{
    const auto& av = ffmpeg();
    const AVCodec* encoder = av.avcodec_find_encoder_by_name("aac");
    if (!encoder) {
        qCDebug(logAudio) << "FFmpeg has no AAC encoder: no recording can be made";
        return nullptr;
    }
    AVCodecHandle codec(av.avcodec_alloc_context3(encoder));
    if (!codec)
        return nullptr;
    int rate = static_cast<int>(settings.sampleRate);
    codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec->sample_rate = rate;
    av.av_channel_layout_default(&codec->ch_layout, settings.numberOfChannels);
    codec->bit_rate = settings.encoderBitRate;
    codec->time_base = AVRational { 1, rate };
    codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The encoder's thorough search for high quality, its quick one below.
    av.av_opt_set(codec->priv_data, "aac_coder", settings.encoderAudioQuality >= 64 ? "twoloop" : "fast", 0);
    if (av.avcodec_open2(codec.get(), encoder, nullptr) < 0) {
        qCDebug(logAudio) << "the AAC encoder refused" << rate << "Hz," << settings.numberOfChannels << "channels";
        return nullptr;
    }
    return codec;
}

class FfmpegAacWriter final : public AacFileWriter {
public:
    // With an encoder opened for the settings, or none to open one now.
    static std::unique_ptr<AacFileWriter> create(
        const std::string& path, const AudioFileSettings& settings, AVCodecHandle encoder);
    ~FfmpegAacWriter() override = default;

    bool write(const float* samples, std::size_t frames, AudioFormat format) override;
    bool finish() override;

private:
    explicit FfmpegAacWriter(int fd)
        : fd_(fd)
    {
    }
    bool open(const std::string& path, AVCodecHandle encoder);
    bool configureResampler(AudioFormat format);
    bool convert(const float* samples, int frames);
    bool encodeBuffered(bool all);
    bool encode(AVFrame* frame);

    static int writePacket(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);

    Descriptor fd_;
    // Declared first: closed after the contexts that write to it.
    AVOutputHandle format_;
    CHandle<AVIOContext, freeIoContext> io_;
    AVCodecHandle codec_;
    SwrHandle resampler_;
    AVFifoHandle fifo_;
    AVFrameHandle frame_;
    AVPacketHandle packet_;
    AVStream* stream_ = nullptr;
    AudioFormat input_ {};
    std::vector<std::vector<float>> converted_;
    std::int64_t nextPts_ = 0;
    int frameSize_ = 1024;
    bool failed_ = false;
    bool finished_ = false;
};

int FfmpegAacWriter::writePacket(void* opaque, std::uint8_t* buffer, int size)
{
    int fd = static_cast<FfmpegAacWriter*>(opaque)->fd_.get();
    int done = 0;
    while (done < size) {
        ssize_t written = ::write(fd, buffer + done, static_cast<std::size_t>(size - done));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return AVERROR(errno);
        }
        done += static_cast<int>(written);
    }
    return size;
}

std::int64_t FfmpegAacWriter::seek(void* opaque, std::int64_t offset, int whence)
{
    int fd = static_cast<FfmpegAacWriter*>(opaque)->fd_.get();
    if (whence & AVSEEK_SIZE) {
        struct stat info { };
        return ::fstat(fd, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : AVERROR(errno);
    }
    off_t position = ::lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return position < 0 ? AVERROR(errno) : static_cast<std::int64_t>(position);
}

std::unique_ptr<AacFileWriter> FfmpegAacWriter::create(
    const std::string& path, const AudioFileSettings& settings, AVCodecHandle encoder)
{
    if (!isSupported(settings) || !loadFfmpeg()) {
        qCDebug(logAudio) << "no recording file: the settings are not supported or FFmpeg could not be loaded";
        return nullptr;
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCDebug(logAudio) << "the recording file could not be made:" << std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<FfmpegAacWriter> writer(new FfmpegAacWriter(fd));
    if (!encoder)
        encoder = openEncoder(settings);
    // The umask may only take bits away; make sure of the mode anyway.
    if (::fchmod(fd, 0600) != 0 || !encoder || !writer->open(path, std::move(encoder))) {
        qCDebug(logAudio) << "the recording file could not be set up for AAC";
        writer.reset();
        ::unlink(path.c_str());
        return nullptr;
    }
    return writer;
}

bool FfmpegAacWriter::open(const std::string& path, AVCodecHandle encoder)
{
    const auto& av = ffmpeg();
    codec_ = std::move(encoder);
    AVFormatContext* format = nullptr;
    if (av.avformat_alloc_output_context2(&format, nullptr, "ipod", path.c_str()) < 0 || !format)
        return false;
    format_.reset(format);
    stream_ = av.avformat_new_stream(format_.get(), nullptr);
    if (!stream_ || av.avcodec_parameters_from_context(stream_->codecpar, codec_.get()) < 0)
        return false;
    stream_->time_base = codec_->time_base;

    auto* buffer = static_cast<unsigned char*>(av.av_malloc(ioBufferSize));
    if (!buffer)
        return false;
    io_.reset(av.avio_alloc_context(buffer, ioBufferSize, 1, this, nullptr, &writePacket, &seek));
    if (!io_) {
        av.av_free(buffer);
        return false;
    }
    format_->pb = io_.get();
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (av.avformat_write_header(format_.get(), nullptr) < 0)
        return false;

    if (codec_->frame_size > 0)
        frameSize_ = codec_->frame_size;
    fifo_.reset(av.av_audio_fifo_alloc(codec_->sample_fmt, codec_->ch_layout.nb_channels, frameSize_ * 4));
    frame_.reset(av.av_frame_alloc());
    packet_.reset(av.av_packet_alloc());
    if (!fifo_ || !frame_ || !packet_)
        return false;
    frame_->format = codec_->sample_fmt;
    frame_->sample_rate = codec_->sample_rate;
    frame_->nb_samples = frameSize_;
    if (av.av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout) < 0
        || av.av_frame_get_buffer(frame_.get(), 0) < 0)
        return false;
    return true;
}

bool FfmpegAacWriter::configureResampler(AudioFormat format)
{
    if (resampler_ && format == input_)
        return true;
    // A change of input format: what the old resampler still holds goes out first.
    if (resampler_ && !convert(nullptr, 0))
        return false;
    AVChannelLayout inputLayout {};
    ffmpeg().av_channel_layout_default(&inputLayout, format.channels);
    SwrContext* resampler = nullptr;
    int status = ffmpeg().swr_alloc_set_opts2(&resampler, &codec_->ch_layout, codec_->sample_fmt, codec_->sample_rate,
        &inputLayout, AV_SAMPLE_FMT_FLT, format.sampleRate, 0, nullptr);
    ffmpeg().av_channel_layout_uninit(&inputLayout);
    resampler_.reset(resampler);
    if (status < 0 || !resampler_ || ffmpeg().swr_init(resampler_.get()) < 0) {
        resampler_.reset();
        return false;
    }
    input_ = format;
    return true;
}

// Converts input frames (null to drain the resampler) into the FIFO.
bool FfmpegAacWriter::convert(const float* samples, int frames)
{
    int capacity = ffmpeg().swr_get_out_samples(resampler_.get(), frames);
    if (capacity < 0)
        return false;
    int channels = codec_->ch_layout.nb_channels;
    converted_.resize(static_cast<std::size_t>(channels));
    std::vector<std::uint8_t*> planes;
    for (auto& plane : converted_) {
        plane.resize(static_cast<std::size_t>(std::max(capacity, 1)));
        planes.push_back(reinterpret_cast<std::uint8_t*>(plane.data()));
    }
    const auto* input = reinterpret_cast<const std::uint8_t*>(samples);
    int produced = ffmpeg().swr_convert(resampler_.get(), planes.data(), capacity, samples ? &input : nullptr, frames);
    if (produced < 0)
        return false;
    return produced == 0
        || ffmpeg().av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(planes.data()), produced) == produced;
}

bool FfmpegAacWriter::write(const float* samples, std::size_t frames, AudioFormat format)
{
    if (failed_ || finished_)
        return false;
    if (frames == 0)
        return true;
    if (format.sampleRate <= 0 || format.channels <= 0 || frames > static_cast<std::size_t>(INT32_MAX / 8)
        || !configureResampler(format) || !convert(samples, static_cast<int>(frames)) || !encodeBuffered(false)) {
        failed_ = true;
        return false;
    }
    return true;
}

// Encodes whole frames from the FIFO, and with `all` also the short last one.
bool FfmpegAacWriter::encodeBuffered(bool all)
{
    while (true) {
        int available = ffmpeg().av_audio_fifo_size(fifo_.get());
        if (available == 0 || (available < frameSize_ && !all))
            return true;
        int count = std::min(available, frameSize_);
        frame_->nb_samples = frameSize_;
        if (ffmpeg().av_frame_make_writable(frame_.get()) < 0)
            return false;
        if (ffmpeg().av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame_->data), count) != count)
            return false;
        frame_->nb_samples = count;
        frame_->pts = nextPts_;
        nextPts_ += count;
        if (!encode(frame_.get()))
            return false;
    }
}

// Sends a frame (null at the end) and writes every packet the encoder has ready.
bool FfmpegAacWriter::encode(AVFrame* frame)
{
    if (ffmpeg().avcodec_send_frame(codec_.get(), frame) < 0)
        return false;
    while (true) {
        int status = ffmpeg().avcodec_receive_packet(codec_.get(), packet_.get());
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
            return true;
        if (status < 0)
            return false;
        packet_->stream_index = stream_->index;
        ffmpeg().av_packet_rescale_ts(packet_.get(), codec_->time_base, stream_->time_base);
        if (ffmpeg().av_interleaved_write_frame(format_.get(), packet_.get()) < 0)
            return false;
    }
}

bool FfmpegAacWriter::finish()
{
    if (finished_)
        return !failed_;
    finished_ = true;
    if (!failed_) {
        bool drained = !resampler_ || convert(nullptr, 0);
        failed_ = !drained || !encodeBuffered(true) || !encode(nullptr) || ffmpeg().av_write_trailer(format_.get()) < 0;
        ffmpeg().avio_flush(io_.get());
        failed_ = failed_ || io_->error < 0;
    }
    return fd_.close() && !failed_;
}

} // namespace

FfmpegAudioFiles::FfmpegAudioFiles() = default;

FfmpegAudioFiles::~FfmpegAudioFiles()
{
    preparer_.reset();
    std::lock_guard lock(mutex_);
    spare_.reset();
    if (!ownDirectory_.empty())
        ::rmdir(ownDirectory_.c_str());
}

std::string FfmpegAudioFiles::temporaryDirectory()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && isPrivateDirectory(runtime))
        return runtime;
    std::lock_guard lock(mutex_);
    if (isPrivateDirectory(ownDirectory_))
        return ownDirectory_;
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] == '/' ? base : "/tmp") + "/veskaro-voice-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp makes the folder 0700 under an unpredictable name.
    ownDirectory_ = ::mkdtemp(name.data()) ? std::string(name.data()) : std::string();
    return ownDirectory_;
}

void FfmpegAudioFiles::prepare(const AudioFileSettings& settings)
{
    if (!isSupported(settings))
        return;
    preparer_->async([this, settings] {
        {
            std::lock_guard lock(mutex_);
            if (spare_ && spareSettings_ == settings)
                return;
        }
        AVCodecHandle encoder = loadFfmpeg() ? openEncoder(settings) : nullptr;
        std::lock_guard lock(mutex_);
        spare_ = std::move(encoder);
        spareSettings_ = settings;
    });
}

std::unique_ptr<AacFileWriter> FfmpegAudioFiles::createAacFile(
    const std::string& path, const AudioFileSettings& settings)
{
    AVCodecHandle encoder;
    {
        std::lock_guard lock(mutex_);
        if (spare_ && spareSettings_ == settings)
            encoder = std::move(spare_);
    }
    auto writer = FfmpegAacWriter::create(path, settings, std::move(encoder));
    // The next recording finds its encoder ready too.
    if (writer)
        prepare(settings);
    return writer;
}

} // namespace veskaro::platform::linux_impl
