#include "platform/linux/FfmpegLibrary.h"

#include "platform/linux/Logging.h"
#include "platform/linux/RuntimeLibrary.h"

#include <cassert>
#include <mutex>

namespace veskaro::platform::linux_impl {

namespace {

std::string soname(const char* name, int major) { return "lib" + std::string(name) + ".so." + std::to_string(major); }

const FfmpegLibrary* loaded = nullptr;

} // namespace

const FfmpegLibrary* loadFfmpeg()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static RuntimeLibrary library(
            { soname("avutil", LIBAVUTIL_VERSION_MAJOR), soname("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
                soname("avcodec", LIBAVCODEC_VERSION_MAJOR), soname("avformat", LIBAVFORMAT_VERSION_MAJOR) },
            logAudio);
        static FfmpegLibrary functions;
#define VESKARO_FFMPEG_RESOLVE(name) library.resolve(functions.name, #name);
        VESKARO_FFMPEG_FUNCTIONS(VESKARO_FFMPEG_RESOLVE)
#undef VESKARO_FFMPEG_RESOLVE
        if (!library.ok())
            return;
        // The encoder's statistics and hints would otherwise go to stderr.
        functions.av_log_set_level(AV_LOG_ERROR);
        loaded = &functions;
    });
    return loaded;
}

const FfmpegLibrary& ffmpeg()
{
    assert(loaded && "FFmpeg used before loadFfmpeg() answered it");
    return *loaded;
}

} // namespace veskaro::platform::linux_impl
