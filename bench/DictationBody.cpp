// From a finished 600-second recording to the JSON body of the dictation request, next to a plain
// copy of the same bytes. Prints time per run and the peak of heap bytes held during one run.
#include "audio/RecordedAudio.h"
#include "service/DictationRequest.h"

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

// 600 s of AAC at 48 kbit/s, plus about one percent of MPEG-4 boxes.
constexpr std::size_t recordingBytes = 600 * 48000 / 8 + 36000;
constexpr int runs = 40;

struct Figures {
    double medianMs;
    double fastestMs;
    long long peakExtraBytes;
    std::size_t outputBytes;
};

template <class Work> Figures measure(Work work)
{
    std::vector<double> times;
    long long peakExtra = 0;
    std::size_t outputBytes = 0;
    for (int i = 0; i < runs; ++i) {
        long long before = heldBytes.load();
        peakBytes.store(before);
        auto start = std::chrono::steady_clock::now();
        auto output = work();
        auto end = std::chrono::steady_clock::now();
        peakExtra = std::max(peakExtra, peakBytes.load() - before);
        outputBytes = output.size();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return { times[times.size() / 2], times.front(), peakExtra, outputBytes };
}

void print(const char* name, const Figures& figures)
{
    std::printf("%-34s %9.3f ms %9.3f ms %12lld B %12zu B\n", name, figures.medianMs, figures.fastestMs,
        figures.peakExtraBytes, figures.outputBytes);
}

} // namespace

int main()
{
    RecordedAudio audio;
    audio.duration = 600;
    audio.data.resize(recordingBytes);
    std::uint32_t state = 12345;
    for (auto& byte : audio.data) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    // The largest vocabulary the parser lets through: 100 words with 5 readings each.
    std::vector<VocabEntry> vocab;
    for (int i = 0; i < 100; ++i)
        vocab.push_back({ "用語" + std::to_string(i), { "ようご", "ヨウゴ", "yougo", "ようごう", "よーご" } });

    std::printf("recording: %zu bytes, %d runs each\n", audio.data.size(), runs);
    std::printf("%-34s %12s %12s %14s %14s\n", "", "median", "fastest", "peak heap", "output");
    print("plain copy of the recording", measure([&] { return std::vector<std::uint8_t>(audio.data); }));
    print("request body, no vocabulary", measure([&] { return dictationBody(audio, "plain", {}); }));
    print("request body, 100-word vocabulary", measure([&] { return dictationBody(audio, "minutes", vocab); }));

    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("process peak resident set: %ld KiB\n", usage.ru_maxrss);
    return 0;
}
