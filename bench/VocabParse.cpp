// Parsing speed of the vocabulary text, which is parsed again on every edit and every dictation.
#include "vocabulary/VocabParser.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// 100,000 lines that are all examined: 100 valid entries first, then only comments and unreadable lines
// (a valid one would end the parse early).
std::string everyLineExamined()
{
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "べすかろ" + std::to_string(i) + ", ベスカロ, vesukaro → VESKARO " + std::to_string(i) + "\n";
    const std::string tooLong(60, 'x');
    for (int i = 100; i < 100000; ++i) {
        switch (i % 3) {
        case 0:
            text += "# メモ " + std::to_string(i) + "\n";
            break;
        case 1:
            text += "よみ, かな, ヨミ → " + tooLong + "\r\n";
            break;
        default:
            text += "\u3000ＶＥＳＫＡＲＯ, べすかろ => \t\n";
            break;
        }
    }
    return text;
}

// 100,000 valid lines: the parse stops at the 101st.
std::string allValid()
{
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "よみ" + std::to_string(i) + ", かな → 単語" + std::to_string(i) + "\n";
    return text;
}

void parseText(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        auto result = veskaro::VocabParser::parseDetailed(text);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["lines"] = 100000;
}

void BM_ParseEveryLineExamined(benchmark::State& state) { parseText(state, everyLineExamined()); }
void BM_ParseAllValidStopsAtTheLimit(benchmark::State& state) { parseText(state, allValid()); }

} // namespace

BENCHMARK(BM_ParseEveryLineExamined)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAllValidStopsAtTheLimit)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
