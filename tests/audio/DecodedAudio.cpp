#include "DecodedAudio.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace veskaro::test {

namespace {

struct Input {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    ~Input()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

void take(AVFrame* frame, DecodedAudio& out, double& sumSquares, long long& count)
{
    if (frame->format != AV_SAMPLE_FMT_FLTP && frame->format != AV_SAMPLE_FMT_FLT)
        return;
    const auto* samples = reinterpret_cast<const float*>(frame->data[0]);
    int step = frame->format == AV_SAMPLE_FMT_FLT ? out.channels : 1;
    for (int i = 0; i < frame->nb_samples; ++i)
        sumSquares += double(samples[i * step]) * samples[i * step];
    count += frame->nb_samples;
}

} // namespace

std::optional<DecodedAudio> decodeAudio(const std::vector<std::uint8_t>& bytes)
{
    char path[] = "/tmp/veskaro-decode-XXXXXX";
    int fd = ::mkstemp(path);
    if (fd < 0)
        return std::nullopt;
    ::close(fd);
    {
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    struct Remove {
        const char* path;
        ~Remove() { ::unlink(path); }
    } remove { path };

    Input in;
    if (avformat_open_input(&in.format, path, nullptr, nullptr) < 0
        || avformat_find_stream_info(in.format, nullptr) < 0)
        return std::nullopt;
    int index = av_find_best_stream(in.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0)
        return std::nullopt;
    AVCodecParameters* parameters = in.format->streams[index]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    in.codec = avcodec_alloc_context3(decoder);
    if (!decoder || avcodec_parameters_to_context(in.codec, parameters) < 0
        || avcodec_open2(in.codec, decoder, nullptr) < 0)
        return std::nullopt;

    DecodedAudio out;
    out.container = in.format->iformat->name;
    out.codec = avcodec_get_name(parameters->codec_id);
    out.sampleRate = parameters->sample_rate;
    out.channels = parameters->ch_layout.nb_channels;
    double sumSquares = 0;
    long long count = 0;
    while (av_read_frame(in.format, in.packet) >= 0) {
        if (in.packet->stream_index == index && avcodec_send_packet(in.codec, in.packet) >= 0)
            while (avcodec_receive_frame(in.codec, in.frame) >= 0)
                take(in.frame, out, sumSquares, count);
        av_packet_unref(in.packet);
    }
    avcodec_send_packet(in.codec, nullptr);
    while (avcodec_receive_frame(in.codec, in.frame) >= 0)
        take(in.frame, out, sumSquares, count);
    const AVStream* stream = in.format->streams[index];
    if (stream->duration != AV_NOPTS_VALUE)
        out.seconds = double(stream->duration) * av_q2d(stream->time_base);
    if (out.sampleRate > 0)
        out.decodedSeconds = double(count) / out.sampleRate;
    if (count > 0)
        out.rms = std::sqrt(sumSquares / double(count));
    return out;
}

} // namespace veskaro::test
