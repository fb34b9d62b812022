// From stop() of a 600-second recording to the JSON body of the dictation request being ready, through
// the real AAC encoder and file, next to a plain copy of the same bytes. Prints the time of each step
// and the peak of heap bytes held while it runs.
#include "audio/Recorder.h"
#include "platform/linux/FfmpegAudioFiles.h"
#include "service/DictationRequest.h"
#include "support/FakeAudioCapture.h"
#include "support/VirtualDispatcher.h"

#include "HeapCounter.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

using namespace veskaro;
using Clock = std::chrono::steady_clock;

constexpr int runs = 5;
constexpr double seconds = 600;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main()
{
    test::VirtualDispatcher loop;
    test::ScopedInstall<platform::Dispatcher> installLoop { loop };
    test::FakeAudioCapture microphone;
    test::ScopedInstall<platform::AudioCapture> installMicrophone { microphone };
    platform::linux_impl::FfmpegAudioFiles files;
    test::ScopedInstall<platform::AudioFiles> installFiles { files };

    // Speech-like input: a tone whose loudness changes every few hundred milliseconds.
    std::vector<float> samples = test::sineWave({ 16000, 1 }, seconds, 0.3, 220);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] *= 0.5f + 0.5f * static_cast<float>((i / 4000) % 3) / 2.0f;

    std::vector<double> stopTimes, bodyTimes, totalTimes, copyTimes;
    long long peakStop = 0, peakTotal = 0, peakCopy = 0;
    std::size_t fileBytes = 0, bodyBytes = 0;
    for (int run = 0; run < runs; ++run) {
        Recorder recorder;
        if (!recorder.start() || !microphone.feed(samples)) {
            std::fprintf(stderr, "the recorder did not start\n");
            return 1;
        }
        loop.advance(seconds);

        long long before = heldBytes.load();
        peakBytes.store(before);
        auto start = Clock::now();
        auto audio = recorder.stop();
        double stopped = millisecondsSince(start);
        peakStop = std::max(peakStop, peakBytes.load() - before);
        if (!audio) {
            std::fprintf(stderr, "stop() gave no recording\n");
            return 1;
        }
        auto bodyStart = Clock::now();
        auto body = dictationBody(*audio, "plain", {});
        bodyTimes.push_back(millisecondsSince(bodyStart));
        totalTimes.push_back(millisecondsSince(start));
        peakTotal = std::max(peakTotal, peakBytes.load() - before);
        stopTimes.push_back(stopped);
        fileBytes = audio->data.size();
        bodyBytes = body.size();

        before = heldBytes.load();
        peakBytes.store(before);
        auto copyStart = Clock::now();
        std::vector<std::uint8_t> copy(audio->data);
        copyTimes.push_back(millisecondsSince(copyStart));
        peakCopy = std::max(peakCopy, peakBytes.load() - before);
    }
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("600 s recording: %zu bytes of AAC, request body %zu bytes, %d runs\n", fileBytes, bodyBytes, runs);
    std::printf("%-38s %10s %14s\n", "", "median", "peak heap");
    std::printf("%-38s %7.2f ms %12lld B\n", "stop(): finish, read and delete file", median(stopTimes), peakStop);
    std::printf("%-38s %7.2f ms\n", "request body from the recording", median(bodyTimes));
    std::printf("%-38s %7.2f ms %12lld B\n", "stop() to body ready", median(totalTimes), peakTotal);
    std::printf("%-38s %7.2f ms %12lld B\n", "plain copy of the same bytes", median(copyTimes), peakCopy);
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("process peak resident set: %ld KiB\n", usage.ru_maxrss);
    return 0;
}
