#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace veskaro::platform::linux_impl {

// The FFmpeg functions the recorder and the sounds use.
#define VESKARO_FFMPEG_FUNCTIONS(F)                                                                                    \
    F(av_log_set_level)                                                                                                \
    F(av_malloc)                                                                                                       \
    F(av_free)                                                                                                         \
    F(av_freep)                                                                                                        \
    F(av_opt_set)                                                                                                      \
    F(av_channel_layout_default)                                                                                       \
    F(av_channel_layout_copy)                                                                                          \
    F(av_channel_layout_uninit)                                                                                        \
    F(av_audio_fifo_alloc)                                                                                             \
    F(av_audio_fifo_free)                                                                                              \
    F(av_audio_fifo_write)                                                                                             \
    F(av_audio_fifo_read)                                                                                              \
    F(av_audio_fifo_size)                                                                                              \
    F(av_frame_alloc)                                                                                                  \
    F(av_frame_free)                                                                                                   \
    F(av_frame_get_buffer)                                                                                             \
    F(av_frame_make_writable)                                                                                          \
    F(swr_alloc_set_opts2)                                                                                             \
    F(swr_init)                                                                                                        \
    F(swr_free)                                                                                                        \
    F(swr_convert)                                                                                                     \
    F(swr_get_out_samples)                                                                                             \
    F(avcodec_find_encoder_by_name)                                                                                    \
    F(avcodec_alloc_context3)                                                                                          \
    F(avcodec_free_context)                                                                                            \
    F(avcodec_open2)                                                                                                   \
    F(avcodec_parameters_from_context)                                                                                 \
    F(avcodec_parameters_to_context)                                                                                   \
    F(avcodec_send_frame)                                                                                              \
    F(avcodec_receive_packet)                                                                                          \
    F(avcodec_send_packet)                                                                                             \
    F(avcodec_receive_frame)                                                                                           \
    F(av_packet_alloc)                                                                                                 \
    F(av_packet_free)                                                                                                  \
    F(av_packet_unref)                                                                                                 \
    F(av_packet_rescale_ts)                                                                                            \
    F(avformat_alloc_output_context2)                                                                                  \
    F(avformat_free_context)                                                                                           \
    F(avformat_new_stream)                                                                                             \
    F(avformat_write_header)                                                                                           \
    F(av_interleaved_write_frame)                                                                                      \
    F(av_write_trailer)                                                                                                \
    F(avio_alloc_context)                                                                                              \
    F(avio_context_free)                                                                                               \
    F(avio_flush)                                                                                                      \
    F(avformat_open_input)                                                                                             \
    F(avformat_find_stream_info)                                                                                       \
    F(avformat_close_input)                                                                                            \
    F(av_find_best_stream)                                                                                             \
    F(av_read_frame)

// FFmpeg's libraries, loaded on first use (see RuntimeLibrary): `ffmpeg().avcodec_open2(...)`.
struct FfmpegLibrary {
#define VESKARO_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
    VESKARO_FFMPEG_FUNCTIONS(VESKARO_FFMPEG_POINTER)
#undef VESKARO_FFMPEG_POINTER
};

// Loads FFmpeg the first time (which takes a while: call it off the main thread first); null when
// it is not installed. Thread-safe.
const FfmpegLibrary* loadFfmpeg();
// The loaded library, for code that only runs once loadFfmpeg() has answered it.
const FfmpegLibrary& ffmpeg();

} // namespace veskaro::platform::linux_impl
