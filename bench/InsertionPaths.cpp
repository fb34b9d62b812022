// Insertion of a 200-character Japanese text into a GTK 3 entry of another process, from the call to
// the verified outcome, for each path of the engine (Accessibility write, key events, paste), next to
// `xdotool type` of the same text at its default delay (until the field shows all of it).
// Run inside the desktop session: scripts/desktop-session build/default/bench/bench_InsertionPaths
#include "DesktopChildren.h"
#include "InsertionBackends.h"
#include "insertion/CurrentTextInput.h"
#include "insertion/DirectTextInput.h"
#include "platform/linux/QtDispatcher.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace veskaro;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using desktoptest::ChildProcess;

constexpr int runs = 3;

std::string japaneseText()
{
    const std::u32string sentence = U"音声入力で日本語の文章を素早く正確に入れる。確認のため読み返します。";
    std::u32string text;
    while (text.size() < 200)
        text += sentence;
    text.resize(200);
    return QString::fromUcs4(text.data(), qsizetype(text.size())).toStdString();
}

template <class Condition> bool spinUntil(Condition condition, std::chrono::seconds timeout = 60s)
{
    auto deadline = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Empties the field through the accessibility write and waits until the window says so.
bool clearField(ChildProcess& window)
{
    auto target = DirectTextInput::captureTarget();
    if (!target || !target->value)
        return false;
    if (target->value->empty())
        return true;
    auto& ax = platform::accessibility();
    ax.setAttributeValue(
        target->element, "AXSelectedTextRange", platform::AXRange { 0, std::int64_t(target->value->size()) });
    ax.setAttributeValue(target->element, "AXSelectedText", std::string());
    return desktoptest::waitForFieldText(window, "gtk entry", "") == "";
}

std::optional<double> timeEngine(
    ChildProcess& window, const std::string& text, std::optional<DirectInputStrategy> forced)
{
    if (!clearField(window))
        return std::nullopt;
    std::optional<DirectInputOutcome> outcome;
    auto done = [&](DirectInputOutcome result) { outcome = std::move(result); };
    auto start = Clock::now();
    if (!forced) {
        CurrentTextInput::insert(text, done);
    } else {
        auto target = DirectTextInput::captureTarget();
        if (!target)
            return std::nullopt;
        target->strategy = *forced;
        DirectTextInput::insert(text, *target, done);
    }
    if (!spinUntil([&] { return outcome.has_value(); }))
        return std::nullopt;
    double elapsed = seconds(start);
    if (outcome->kind != DirectInputOutcome::Kind::inserted) {
        std::fprintf(stderr, "  not inserted: %s (%s)\n  %s\n", outcome->message.c_str(),
            DirectTextInput::lastCaptureFailure().c_str(),
            DirectTextInput::lastOperationDiagnostic().value_or("").c_str());
        return std::nullopt;
    }
    spinUntil([] { return !DirectTextInput::pendingPasteboardRestore(); });
    return elapsed;
}

// xdotool types without looking at the field; its time runs until it has sent every key, and what
// arrived is counted afterwards.
struct XdotoolRun {
    double seconds = 0;
    std::size_t arrived = 0; // characters of the text the field shows in place, from the start
};

std::optional<XdotoolRun> timeXdotool(ChildProcess& window, const std::string& text)
{
    if (!clearField(window))
        return std::nullopt;
    auto start = Clock::now();
    pid_t child = ::fork();
    if (child == 0) {
        ::execlp("xdotool", "xdotool", "type", "--", text.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    XdotoolRun run { seconds(start), 0 };
    auto shown = desktoptest::waitForFieldText(window, "gtk entry", text).value_or("");
    std::u32string expected = QString::fromStdString(text).toStdU32String();
    std::u32string got = QString::fromStdString(shown).toStdU32String();
    while (run.arrived < std::min(expected.size(), got.size()) && expected[run.arrived] == got[run.arrived])
        ++run.arrived;
    if (got != expected)
        std::fprintf(stderr, "  xdotool: the field shows %zu characters, %zu in place before the first wrong one\n",
            got.size(), run.arrived);
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    desktoptest::enableAccessibilityBus();
    QCoreApplication app(argc, argv);
    using namespace platform;
    linux_impl::QtDispatcher dispatcher;
    Installed<Dispatcher>::set(&dispatcher);
    desktoptest::InsertionBackends backends;

    ChildProcess window(desktoptest::fieldWindow("gtk entry"));
    if (!window.waitFor("focused", 20s)) {
        std::fprintf(stderr, "the GTK window did not get the focus\n");
        return 1;
    }
    const std::string text = japaneseText();
    struct Path {
        const char* name;
        std::optional<DirectInputStrategy> strategy;
    } paths[] = {
        { "accessibility write", std::nullopt },
        { "key events", DirectInputStrategy::unicodeFirst },
        { "paste", DirectInputStrategy::automaticPaste },
    };
    std::printf(
        "200 Japanese characters into a GTK 3 entry, median of %d runs, from the call to the verified text\n", runs);
    std::vector<double> medians;
    for (const auto& path : paths) {
        std::vector<double> times;
        for (int run = 0; run < runs; ++run) {
            auto time = timeEngine(window, text, path.strategy);
            if (!time) {
                std::printf("%-20s failed\n", path.name);
                return 1;
            }
            times.push_back(*time);
        }
        medians.push_back(median(times));
        std::printf("%-20s %8.3f s   (%.1f ms per character)\n", path.name, medians.back(), medians.back() * 5);
    }
    std::vector<double> times;
    std::size_t fewest = 200;
    for (int run = 0; run < runs; ++run) {
        auto result = timeXdotool(window, text);
        if (!result) {
            std::printf("%-20s failed\n", "xdotool type");
            return 1;
        }
        times.push_back(result->seconds);
        fewest = std::min(fewest, result->arrived);
    }
    double xdotool = median(times);
    std::printf("%-20s %8.3f s   (%.1f ms per character; until every key was sent, unverified; fewest characters"
                " in place: %zu of 200)\n",
        "xdotool type", xdotool, xdotool * 5, fewest);
    std::printf("key events / xdotool type: %.2f; key events / accessibility write: %.0f; paste / accessibility write:"
                " %.2f\n",
        medians[1] / xdotool, medians[1] / medians[0], medians[2] / medians[0]);
    return 0;
}
