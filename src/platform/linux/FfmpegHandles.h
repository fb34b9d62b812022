#pragma once

#include "platform/linux/CHandle.h"
#include "platform/linux/FfmpegLibrary.h"

namespace veskaro::platform::linux_impl {

// FFmpeg's own free functions take the address of the pointer they clear.
inline void closeInput(AVFormatContext* format) { ffmpeg().avformat_close_input(&format); }
inline void freeCodecContext(AVCodecContext* context) { ffmpeg().avcodec_free_context(&context); }
inline void freeResampler(SwrContext* resampler) { ffmpeg().swr_free(&resampler); }
inline void freeFrame(AVFrame* frame) { ffmpeg().av_frame_free(&frame); }
inline void freePacket(AVPacket* packet) { ffmpeg().av_packet_free(&packet); }
inline void freeFormat(AVFormatContext* format) { ffmpeg().avformat_free_context(format); }
inline void freeFifo(AVAudioFifo* fifo) { ffmpeg().av_audio_fifo_free(fifo); }

using AVInputHandle = CHandle<AVFormatContext, closeInput>;
using AVOutputHandle = CHandle<AVFormatContext, freeFormat>;
using AVCodecHandle = CHandle<AVCodecContext, freeCodecContext>;
using SwrHandle = CHandle<SwrContext, freeResampler>;
using AVFifoHandle = CHandle<AVAudioFifo, freeFifo>;
using AVFrameHandle = CHandle<AVFrame, freeFrame>;
using AVPacketHandle = CHandle<AVPacket, freePacket>;

} // namespace veskaro::platform::linux_impl
