// The insertion engine for real, through the Linux backends, into GTK 3 and Qt fields of other
// processes: the Accessibility write with read-back and undo, the key-event path, the paste path with
// the user's clipboard put back byte for byte, and a password field refused.
#include "DesktopChildren.h"
#include "InsertionBackends.h"
#include "Polling.h"
#include "insertion/CurrentTextInput.h"
#include "insertion/DirectTextInput.h"
#include "platform/linux/QtDispatcher.h"

#include <QCoreApplication>
#include <QString>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <set>

namespace veskaro::desktoptest {
namespace {

using namespace std::chrono_literals;
using Kind = DirectInputOutcome::Kind;
namespace linux_impl = platform::linux_impl;

class Engine : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Installed<platform::Dispatcher>::set(&dispatcher);
        DirectTextInput::resetState();
    }
    void TearDown() override
    {
        DirectTextInput::resetState();
        platform::Installed<platform::Dispatcher>::set(nullptr);
    }

    void open(const std::string& field)
    {
        name = field;
        window = std::make_unique<ChildProcess>(fieldWindow(field));
        ASSERT_TRUE(window->waitFor("focused", 20s)) << field << " did not get the focus";
    }

    std::optional<DirectInputOutcome> insert(const std::string& text)
    {
        std::optional<DirectInputOutcome> outcome;
        CurrentTextInput::insert(text, [&](DirectInputOutcome result) { outcome = std::move(result); });
        eventually([&] { return outcome.has_value(); });
        return outcome;
    }

    // One operation with the strategy forced, as capture never picks these for GTK or Qt.
    std::optional<DirectInputOutcome> insertWith(DirectInputStrategy strategy, const std::string& text)
    {
        std::optional<DirectInputTarget> target;
        eventually([&] { return (target = DirectTextInput::captureTarget()).has_value(); });
        if (!target)
            return std::nullopt;
        target->strategy = strategy;
        std::optional<DirectInputOutcome> outcome;
        DirectTextInput::insert(text, *target, [&](DirectInputOutcome result) { outcome = std::move(result); });
        eventually([&] { return outcome.has_value(); });
        return outcome;
    }

    std::string diagnostic() { return DirectTextInput::lastOperationDiagnostic().value_or(""); }

    linux_impl::QtDispatcher dispatcher;
    desktoptest::InsertionBackends backends;
    std::unique_ptr<ChildProcess> window;
    std::string name;
};

class EveryField : public Engine, public ::testing::WithParamInterface<const char*> { };

TEST_P(EveryField, AccessibilityWriteIsReadBackAndUndone)
{
    open(GetParam());
    const std::string text = "音声入力のテスト😀です";
    auto outcome = insert(text);
    ASSERT_TRUE(outcome);
    ASSERT_EQ(outcome->kind, Kind::inserted) << outcome->message << " / " << diagnostic();
    ASSERT_TRUE(outcome->receipt) << diagnostic();
    EXPECT_NE(diagnostic().find("経路=AXSelectedText"), std::string::npos) << diagnostic();
    EXPECT_EQ(waitForFieldText(*window, name, text), text);

    EXPECT_TRUE(DirectTextInput::undo(*outcome->receipt)) << DirectTextInput::lastCaptureFailure();
    EXPECT_EQ(waitForFieldText(*window, name, ""), "");
}

TEST_P(EveryField, KeyEventsAreTypedOneCharacterAtATimeAndVerified)
{
    open(GetParam());
    const std::string text = "キー入力で日本語を打つ、👍🏽も";
    auto outcome = insertWith(DirectInputStrategy::unicodeFirst, text);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, Kind::inserted) << outcome->message << " / " << diagnostic();
    EXPECT_NE(diagnostic().find("経路=Unicode(session)"), std::string::npos) << diagnostic();
    EXPECT_EQ(waitForFieldText(*window, name, text), text);
}

INSTANTIATE_TEST_SUITE_P(
    Toolkits, EveryField, ::testing::Values("gtk entry", "gtk text", "qt line", "qt text"), [](const auto& test) {
        std::string field = test.param;
        for (char& c : field)
            if (c == ' ')
                c = '_';
        return field;
    });

class PasteInto : public Engine, public ::testing::WithParamInterface<const char*> { };

TEST_P(PasteInto, PastesAndPutsTheUsersClipboardBackByteForByte)
{
    ChildProcess owner({ selfPath(), "--qt-clipboard-owner" });
    ASSERT_TRUE(owner.waitFor("owner-ready", 10s));
    std::map<std::string, std::string> original = clipboardSeenByQt();
    ASSERT_TRUE(original.contains("image/png"));
    open(GetParam());

    const std::string text = "貼り付けで入れる文章";
    auto outcome = insertWith(DirectInputStrategy::automaticPaste, text);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, Kind::inserted) << outcome->message << " / " << diagnostic();
    EXPECT_FALSE(outcome->receipt);
    EXPECT_EQ(waitForFieldText(*window, name, text), text);
    // Put back at finish, or by a later poll once the paste shows.
    ASSERT_TRUE(eventually([] { return !DirectTextInput::pendingPasteboardRestore(); }));
    std::string line = diagnostic();
    EXPECT_TRUE(
        line.find("clipboard=復元済") != std::string::npos || line.find("clipboard=遅延復元済") != std::string::npos)
        << line;
    EXPECT_EQ(clipboardSeenByQt(), original);
}

INSTANTIATE_TEST_SUITE_P(Toolkits, PasteInto, ::testing::Values("gtk entry", "qt text"),
    [](const auto& test) { return std::string(test.param).substr(0, std::string(test.param).find(' ')); });

// A stopped application costs one capture its budget (one messaging timeout, not a timeout per call),
// and once it runs again the next capture finds the field and the text goes in.
TEST_F(Engine, AStoppedApplicationFailsOneCaptureWithinItsBudgetAndIsWrittenOnceItRuns)
{
    open("gtk entry");
    ASSERT_TRUE(eventually([] { return DirectTextInput::captureTarget().has_value(); }));
    // Events run before the next capture, as between any two steps of the engine: what was read before
    // does not answer for it.
    settle(10ms);
    ::kill(window->pid(), SIGSTOP);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(DirectTextInput::captureTarget());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << DirectTextInput::lastCaptureFailure();
    ::kill(window->pid(), SIGCONT);
    EXPECT_TRUE(eventually([] { return DirectTextInput::captureTarget().has_value(); }, 2s));
    auto outcome = insert("再開後の文");
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, Kind::inserted) << outcome->message << " / " << diagnostic();
    EXPECT_EQ(waitForFieldText(*window, name, "再開後の文"), "再開後の文");
}

// The user clicks into another field of the same window, or closes it, while the keys go in: typing
// stops as uncertain, and another field gets at most the one key that was on its way.
TEST_F(Engine, KeyEventsStopWhenTheFieldIsLeftOrGoneMidText)
{
    const std::string moved = "入力の途中で入力先が変わりました。途中まで入った文章を確認してください。";
    const std::string refused = "入力の途中で入力先か権限が変わりました。途中まで入った文章を確認してください。";
    const std::string differs
        = "入力中にカーソル位置か文章が変わったため、続きの入力を止めました。入力欄を確認してください。";
    struct Case {
        const char* command;
        std::set<std::string> messages;
    } cases[] = {
        { "focus gtk text", { moved, refused } },
        { "quit", { moved, refused, differs } },
    };
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "途中で移る";
    auto characters = [](const std::string& utf8) { return QString::fromStdString(utf8).toStdU32String().size(); };
    for (const auto& [command, messages] : cases) {
        SCOPED_TRACE(command);
        open("gtk entry");
        std::optional<DirectInputTarget> target;
        ASSERT_TRUE(eventually([&] { return (target = DirectTextInput::captureTarget()).has_value(); }));
        target->strategy = DirectInputStrategy::unicodeFirst;
        std::optional<DirectInputOutcome> outcome;
        DirectTextInput::insert(text, *target, [&](DirectInputOutcome result) { outcome = std::move(result); });

        std::map<std::string, std::string> shown; // the latest text of each field
        auto read = [&](std::chrono::milliseconds wait) {
            while (auto line = window->waitFor("text\t", wait)) {
                auto field = line->substr(5, line->rfind('\t') - 5);
                shown[field] = unhex(line->substr(line->rfind('\t') + 1));
            }
        };
        ASSERT_TRUE(eventually([&] {
            read(5ms);
            return characters(shown["gtk entry"]) >= 3 || outcome;
        })) << "no key arrived";
        ASSERT_FALSE(outcome) << outcome->message << " / " << diagnostic();
        window->send(command);

        ASSERT_TRUE(eventually([&] {
            read(5ms);
            return outcome.has_value();
        }));
        read(500ms);
        EXPECT_EQ(outcome->kind, Kind::uncertain) << diagnostic();
        EXPECT_TRUE(messages.contains(outcome->message)) << outcome->message;
        EXPECT_LE(characters(shown["gtk text"]), 1u) << shown["gtk text"];
        EXPECT_LT(characters(shown["gtk entry"]), characters(text));
        EXPECT_EQ(text.rfind(shown["gtk entry"], 0), 0u) << shown["gtk entry"];
    }
}

TEST_F(Engine, APasswordFieldIsRefusedAndGetsNothing)
{
    open("gtk password");
    auto outcome = insert("秘密");
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, Kind::blocked);
    EXPECT_TRUE(outcome->message == "保護されたキー入力が有効です。" || outcome->message == "保護された入力欄です。")
        << outcome->message;
    EXPECT_FALSE(window->waitFor("text\tgtk password", 500ms));
}

} // namespace
} // namespace veskaro::desktoptest

int main(int argc, char** argv) { return veskaro::desktoptest::desktopTestMain(argc, argv); }
