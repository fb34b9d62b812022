#include "mainroad/InsertionTiming.h"

#include "DesktopChildren.h"
#include "Polling.h"
#include "insertion/CurrentTextInput.h"
#include "insertion/DirectTextInput.h"
#include "platform/Accessibility.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace veskaro::bench {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

} // namespace

std::string japaneseText()
{
    const std::u32string sentence = U"音声入力で日本語の文章を素早く正確に入れる。確認のため読み返します。";
    std::u32string text;
    while (text.size() < 200)
        text += sentence;
    text.resize(200);
    return QString::fromUcs4(text.data(), qsizetype(text.size())).toStdString();
}

bool clearField(desktoptest::ChildProcess& window)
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

std::optional<double> timeInsertion(
    desktoptest::ChildProcess& window, const std::string& text, std::optional<DirectInputStrategy> forced)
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
    if (!desktoptest::eventually([&] { return outcome.has_value(); }, std::chrono::seconds(60)))
        return std::nullopt;
    double elapsed = secondsSince(start);
    if (outcome->kind != DirectInputOutcome::Kind::inserted) {
        std::fprintf(stderr, "  not inserted: %s (%s)\n  %s\n", outcome->message.c_str(),
            DirectTextInput::lastCaptureFailure().c_str(),
            DirectTextInput::lastOperationDiagnostic().value_or("").c_str());
        return std::nullopt;
    }
    desktoptest::eventually([] { return !DirectTextInput::pendingPasteboardRestore(); });
    return elapsed;
}

std::optional<XdotoolRun> timeXdotool(desktoptest::ChildProcess& window, const std::string& text)
{
    if (!clearField(window))
        return std::nullopt;
    auto start = Clock::now();
    pid_t child = ::fork();
    if (child == 0) {
        ::execlp("xdotool", "xdotool", "type", "--delay", "12", "--", text.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    XdotoolRun run { secondsSince(start), 0 };
    auto shown = desktoptest::waitForFieldText(window, "gtk entry", text).value_or("");
    std::u32string expected = QString::fromStdString(text).toStdU32String();
    std::u32string got = QString::fromStdString(shown).toStdU32String();
    while (run.inPlace < std::min(expected.size(), got.size()) && expected[run.inPlace] == got[run.inPlace])
        ++run.inPlace;
    return run;
}

} // namespace veskaro::bench
