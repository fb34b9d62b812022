// The XTest side of typing: 200 Japanese characters typed into a GTK 3 entry of another process through
// XTestKeyboardEvents::type (keycodes bound a batch at a time, a ping of the window before each rebinding),
// from the call until every key is posted, and until the field shows all of it. No accessibility reads:
// what the key-event path of the engine adds on top of its own steps and read-backs.
// Run inside the desktop session: scripts/desktop-session build/default/bench/bench_KeyTyping
#include "DesktopChildren.h"
#include "Polling.h"
#include "platform/linux/QtDispatcher.h"
#include "platform/linux/XTestKeyboardEvents.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>

namespace {

using namespace veskaro;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int runs = 5;

double milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void report(const char* what, std::vector<double> values, double perCharacterOf)
{
    std::sort(values.begin(), values.end());
    const double median = values[values.size() / 2];
    std::printf("%-34s median %8.1f ms (%.2f ms a character), spread %.1f to %.1f ms\n", what, median,
        median / perCharacterOf, values.front(), values.back());
}

} // namespace

int main(int argc, char** argv)
{
    desktoptest::enableAccessibilityBus();
    QCoreApplication app(argc, argv);
    platform::linux_impl::QtDispatcher dispatcher;
    platform::Installed<platform::Dispatcher>::set(&dispatcher);
    platform::linux_impl::XTestKeyboardEvents keyboard;

    const std::u32string sentence = U"音声入力で日本語の文章を素早く正確に入れる。確認のため読み返します。";
    std::u32string text32;
    while (text32.size() < 200)
        text32 += sentence;
    text32.resize(200);
    const std::string text = QString::fromUcs4(text32.data(), qsizetype(text32.size())).toStdString();
    std::vector<std::u16string> characters;
    for (char32_t c : text32)
        characters.push_back(QString::fromUcs4(&c, 1).toStdU16String());
    std::printf("200 Japanese characters (%zu distinct) typed into a GTK 3 entry, %d runs\n",
        std::set<char32_t>(text32.begin(), text32.end()).size(), runs);

    std::vector<double> posted, shown;
    for (int run = 0; run < runs; ++run) {
        desktoptest::ChildProcess window(desktoptest::fieldWindow("gtk entry"));
        if (!window.waitFor("focused", 20s)) {
            std::fprintf(stderr, "the GTK window did not get the focus\n");
            return 1;
        }
        const auto start = Clock::now();
        const std::size_t typed = keyboard.type(characters, {});
        const auto sent = Clock::now();
        const bool arrived = desktoptest::waitForFieldText(window, "gtk entry", text, 30s) == text;
        const auto end = Clock::now();
        if (typed != characters.size() || !arrived) {
            std::fprintf(stderr, "run %d: %zu characters posted, field %s\n", run, typed, arrived ? "right" : "wrong");
            return 1;
        }
        posted.push_back(milliseconds(start, sent));
        shown.push_back(milliseconds(start, end));
        desktoptest::settle(300ms); // let the bindings go back between runs
    }
    report("every key posted", posted, 200);
    report("the field shows the whole text", shown, 200);
    return 0;
}
