#include "InsertionFixture.h"

namespace veskaro::test {
namespace {

using Kind = DirectInputOutcome::Kind;
using platform::PasteboardItem;

// A field of a listed application, so capture chooses the paste path; the user's clipboard holds
// an image with a caption and a second item with rich and plain text.
class PasteTest : public InsertionTest {
protected:
    PasteTest()
    {
        original = {
            PasteboardItem { { { "image/png", { 0x89, 'P', 'N', 'G', 0x00, 0xff } },
                { platform::pasteboardTypeString, { 'c', 'a', 'p' } } } },
            PasteboardItem { { { "text/html", { '<', 'b', '>', 'x' } }, { "text/rtf", { '{', '\\', 'r' } } } },
        };
        desktop.pasteboard.items = original;
    }

    std::shared_ptr<FakeElement> pasteField(std::u16string value = u"", platform::AXRange selection = { 0, 0 })
    {
        return field(std::move(value), selection, "com.microsoft.vscode");
    }

    // One row of a table: a clean engine, keyboard and clipboard holding `original`.
    void startRow()
    {
        DirectTextInput::resetState();
        desktop.pasteboard = FakePasteboard {};
        desktop.pasteboard.items = original;
        desktop.keyboard.posted.clear();
        desktop.secureInput.enabled = false;
        desktop.afterKeyDown = nullptr;
    }

    std::vector<PasteboardItem> original;
};

TEST_F(PasteTest, ConfirmedPastePutsEveryItemAndTypeBackByteForByte)
{
    auto f = pasteField(u"ab", { 2, 0 });
    auto delivery = insert("cd");
    EXPECT_EQ(delivery.outcomes[0].kind, Kind::inserted);
    EXPECT_FALSE(delivery.outcomes[0].receipt);
    EXPECT_EQ(f->value, u"abcd");
    EXPECT_EQ(desktop.pasteboard.items, original);
    EXPECT_EQ(desktop.keyboard.pasteKeyDowns(), 1);
    EXPECT_EQ(diagnosticField(delivery.diagnostic, "経路"), "Cmd+V(session)");
    EXPECT_EQ(diagnosticField(delivery.diagnostic, "clipboard"), "復元済");
    EXPECT_EQ(diagnosticField(delivery.diagnostic, "outcome"), "inserted(nil)");
    EXPECT_FALSE(DirectTextInput::pendingPasteboardRestore());
}

TEST_F(PasteTest, EmptyClipboardIsPutBackEmpty)
{
    desktop.pasteboard.items = std::vector<PasteboardItem> {};
    pasteField();
    EXPECT_EQ(insert("x").outcomes[0].kind, Kind::inserted);
    EXPECT_EQ(desktop.pasteboard.items, std::vector<PasteboardItem> {});
}

TEST_F(PasteTest, PasteOfTheSelectedTextIsConfirmedByTheCaret)
{
    auto f = pasteField(u"abc", { 1, 1 });
    EXPECT_EQ(insert("b").outcomes[0].kind, Kind::inserted);
    EXPECT_EQ(f->value, u"abc");
}

TEST_F(PasteTest, LineBreaksSurviveOnlyWhereTheModeKeepsThem)
{
    auto f = pasteField();
    insert("件名\n本文", DirectLineBreaks::keepWhenPasting);
    EXPECT_EQ(f->value, u"件名\n本文");

    DirectTextInput::resetState();
    f = pasteField();
    insert("件名\n本文", DirectLineBreaks::replace);
    EXPECT_EQ(f->value, u"件名 本文");

    // Key events never carry a line break.
    DirectTextInput::resetState();
    f = field();
    f->settable.erase("AXSelectedText");
    insert("a\nb", DirectLineBreaks::keepWhenPasting);
    EXPECT_EQ(f->value, u"a b");
}

TEST_F(PasteTest, SlowFieldIsConfirmedWithinTwoSecondsOrRestoredOnceItShows)
{
    auto f = pasteField();
    f->reflectDelay = 1.5;
    auto delivery = insert("x");
    EXPECT_EQ(delivery.outcomes[0].kind, Kind::inserted);
    EXPECT_EQ(desktop.pasteboard.items, original);

    DirectTextInput::resetState();
    f = pasteField();
    f->reflectDelay = 3.0;
    delivery = insert("y");
    EXPECT_EQ(delivery.outcomes[0].kind, Kind::uncertain);
    EXPECT_EQ(delivery.outcomes[0].message,
        "貼り付けキーは送信しましたが、反映を確認できません。元のクリップボード復元は反映確認まで保留しています。");
    EXPECT_EQ(diagnosticField(delivery.diagnostic, "clipboard"), "復元保留");
    EXPECT_EQ(desktop.pasteboard.plainText(), "y"); // still needed by the late paste
    desktop.clock.advance(1.5);
    EXPECT_EQ(f->value, u"y");
    EXPECT_EQ(desktop.pasteboard.items, original);
    EXPECT_FALSE(DirectTextInput::pendingPasteboardRestore());
    EXPECT_EQ(diagnosticField(DirectTextInput::lastOperationDiagnostic(), "clipboard"), "遅延復元済");
    // The line the caller got stays as it was delivered.
    EXPECT_EQ(diagnosticField(CurrentTextInput::lastOperationDiagnostic(), "clipboard"), "復元保留");
}

TEST_F(PasteTest, CopyDuringAPendingRestoreWinsAndTheSavedContentStaysAvailable)
{
    auto f = pasteField();
    f->reflectDelay = 3.0;
    std::vector<DirectUnrestoredClipboard> reported;
    DirectTextInput::setUnrestoredClipboardHandler([&](const DirectUnrestoredClipboard& c) { reported.push_back(c); });
    insert("y");
    desktop.pasteboard.copyText("user's new copy");
    desktop.clock.advance(0.5);
    EXPECT_EQ(desktop.pasteboard.plainText(), "user's new copy");
    EXPECT_FALSE(DirectTextInput::pendingPasteboardRestore());
    EXPECT_EQ(diagnosticField(DirectTextInput::lastOperationDiagnostic(), "clipboard"), "別変更を保持");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].items, original);
    EXPECT_EQ(reported[0].plainText, "cap");
}

TEST_F(PasteTest, NextPasteWaitsWhileARestoreStillHoldsTheClipboard)
{
    auto f = pasteField();
    f->reflectDelay = 60.0; // never shows while we watch
    insert("first");
    int pasteKeys = desktop.keyboard.pasteKeyDowns();

    auto delivery = insert("second");
    ASSERT_EQ(delivery.outcomes.size(), 1u);
    EXPECT_EQ(delivery.outcomes[0].kind, Kind::blocked);
    EXPECT_EQ(delivery.outcomes[0].message,
        "前の貼り付けの反映とクリップボード復元を確認中です。コピーを行うと次の入力を再開できます。");
    EXPECT_NEAR(delivery.at, 1.2, 1e-6);
    EXPECT_EQ(diagnosticField(delivery.diagnostic, "clipboard"), "前の復元を保留中");
    EXPECT_EQ(desktop.keyboard.pasteKeyDowns(), pasteKeys);

    // A copy ends the wait.
    desktop.pasteboard.copyText("copied");
    EXPECT_EQ(insert("third").outcomes[0].kind, Kind::uncertain);
    EXPECT_EQ(desktop.keyboard.pasteKeyDowns(), pasteKeys + 1);
}

TEST_F(PasteTest, ARestoreThatNeverShowsIsBoundedAndPutsTheClipboardBack)
{
    auto f = pasteField();
    f->reflectDelay = 60.0;
    insert("x");
    desktop.clock.advance(pendingRestoreLimit + 1);
    EXPECT_FALSE(DirectTextInput::pendingPasteboardRestore());
    EXPECT_EQ(desktop.pasteboard.items, original);
}

TEST_F(PasteTest, FailedRestoreIsRetriedAndReportedWhenItCannotBeDone)
{
    for (bool recovers : { true, false }) {
        SCOPED_TRACE(recovers ? "recovers" : "stays broken");
        DirectTextInput::resetState();
        desktop.pasteboard.items = original;
        desktop.pasteboard.refuseWrites = false;
        std::optional<DirectUnrestoredClipboard> reported;
        DirectTextInput::setUnrestoredClipboardHandler([&](const DirectUnrestoredClipboard& c) { reported = c; });
        auto f = pasteField();
        desktop.afterKeyDown = [&](int) { desktop.pasteboard.refuseWrites = true; };
        auto delivery = insert("x");
        desktop.afterKeyDown = nullptr;
        EXPECT_EQ(delivery.outcomes[0].kind, Kind::uncertain);
        EXPECT_EQ(delivery.outcomes[0].message,
            "元のクリップボードを復元できませんでした。入力欄とクリップボードをご確認ください。");
        EXPECT_EQ(diagnosticField(delivery.diagnostic, "clipboard"), "復元失敗保留");
        EXPECT_EQ(f->value, u"x");

        desktop.clock.advance(1.0);
        desktop.pasteboard.refuseWrites = !recovers;
        desktop.clock.advance(pendingRestoreLimit);
        EXPECT_FALSE(DirectTextInput::pendingPasteboardRestore());
        if (recovers) {
            EXPECT_EQ(desktop.pasteboard.items, original);
            EXPECT_EQ(diagnosticField(DirectTextInput::lastOperationDiagnostic(), "clipboard"), "遅延復元済");
            EXPECT_FALSE(reported);
        } else {
            EXPECT_EQ(diagnosticField(DirectTextInput::lastOperationDiagnostic(), "clipboard"), "遅延復元失敗");
            ASSERT_TRUE(reported);
            EXPECT_EQ(reported->items, original);
            EXPECT_EQ(reported->diagnostic, DirectTextInput::lastOperationDiagnostic());
            EXPECT_EQ(DirectTextInput::unrestoredClipboard()->plainText, "cap");
        }
    }
}

// A clipboard the engine cannot read at the decisive moment is held, reported, and put back once it
// reads again.
TEST_F(PasteTest, UnreadableClipboardIsHeldAndPutBackLater)
{
    struct Case {
        const char* name;
        std::function<void(FakeDesktop&)> arm;
        const char* message;
        const char* status;
        int pasteKeys;
    };
    const Case cases[] = {
        { "write not verifiable",
            [](FakeDesktop& d) { d.pasteboard.afterWrite = [&d] { d.pasteboard.unreadable = true; }; },
            "クリップボードへの書き込み結果を確認できません。入力キーは送っていません。", "復元失敗保留", 0 },
        { "ownership unknown at finish",
            [](FakeDesktop& d) { d.afterKeyDown = [&d](int) { d.pasteboard.unreadable = true; }; },
            "元のクリップボードの所有状態を確認できず、復元を完了できませんでした。", "復元保留", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startRow();
        pasteField();
        c.arm(desktop);
        auto delivery = insert("x");
        EXPECT_EQ(delivery.outcomes[0].kind, Kind::uncertain);
        EXPECT_EQ(delivery.outcomes[0].message, c.message);
        EXPECT_EQ(diagnosticField(delivery.diagnostic, "clipboard"), c.status);
        EXPECT_EQ(desktop.keyboard.pasteKeyDowns(), c.pasteKeys);
        ASSERT_TRUE(DirectTextInput::pendingPasteboardRestore());

        desktop.pasteboard.afterWrite = nullptr;
        desktop.pasteboard.unreadable = false;
        desktop.clock.advance(0.5);
        EXPECT_EQ(desktop.pasteboard.items, original);
        EXPECT_FALSE(DirectTextInput::pendingPasteboardRestore());
        EXPECT_EQ(diagnosticField(DirectTextInput::lastOperationDiagnostic(), "clipboard"), "遅延復元済");
    }
}

TEST_F(PasteTest, ClipboardProblemsBeforeThePasteKeyRefuseWithoutTouchingTheUsersContent)
{
    struct Case {
        const char* name;
        std::function<void(FakePasteboard&)> apply;
        const char* message;
        const char* status;
        const char* clipboardAfter; // plain text left on the clipboard
    };
    const Case cases[] = {
        { "unreadable", [](FakePasteboard& p) { p.unreadable = true; },
            "元のクリップボードを完全に保存できないため、入力を止めました。", "保存不可/変更検出", "cap" },
        { "copy right after clearing", [](FakePasteboard& p) { p.afterClear = [&p] { p.copyText("theirs"); }; },
            "クリップボードが変わったため、入力を止めました。", "別変更を保持", "theirs" },
        { "type refused", [](FakePasteboard& p) { p.refusedTypes = { platform::pasteboardTypeString }; },
            "クリップボードへ文章を準備できませんでした。", "書込前に失敗", "cap" },
        { "garbled write, then restored",
            [](FakePasteboard& p) {
                p.garbleWrites = true;
                p.afterWrite = [&p] { p.garbleWrites = false; };
            },
            "クリップボードへの書き込みに失敗しました。", "復元済", "cap" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DirectTextInput::resetState();
        desktop.pasteboard = FakePasteboard {};
        desktop.pasteboard.items = original;
        c.apply(desktop.pasteboard);
        pasteField();
        auto outcome = operate("x");
        EXPECT_EQ(outcome.kind, Kind::blocked);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(diagnosticField(DirectTextInput::lastOperationDiagnostic(), "clipboard"), c.status);
        desktop.pasteboard.unreadable = false;
        EXPECT_EQ(desktop.pasteboard.plainText(), c.clipboardAfter);
        EXPECT_EQ(desktop.keyboard.pasteKeyDowns(), 0);
    }
}

// Between the clipboard write and the paste key the post itself tests everything again; a change at
// any of its steps must stop the paste key (a late copy would otherwise be pasted as dictated text).
TEST_F(PasteTest, ChangesRightBeforeThePasteKeyStopIt)
{
    struct Case {
        const char* name;
        int atQuery; // frontmost-application queries after the write: 1 currency test, 2 and 3 inside the post
        std::function<void(FakeDesktop&)> change;
        const char* clipboardAfter;
    };
    const Case cases[] = {
        { "copy before the ownership test", 2, [](FakeDesktop& d) { d.pasteboard.copyText("theirs"); }, "theirs" },
        { "content replaced under the same change count", 2,
            [](FakeDesktop& d) { d.pasteboard.items = std::vector { textItem("theirs") }; }, "theirs" },
        { "copy during the last re-test", 3, [](FakeDesktop& d) { d.pasteboard.copyText("theirs"); }, "theirs" },
        { "secure input inside the post", 2, [](FakeDesktop& d) { d.secureInput.enabled = true; }, "cap" },
        { "focus moved inside the post", 2, [](FakeDesktop& d) { d.accessibility.addField(42); }, "cap" },
        { "caret moved inside the post", 2,
            [](FakeDesktop& d) {
                d.accessibility.focused(42)->selection = { 0, 0 };
            },
            "cap" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startRow();
        pasteField(u"ab", { 2, 0 });
        int queries = -1;
        desktop.pasteboard.afterWrite = [&] { queries = 0; };
        desktop.workspace.onFrontmostQuery = [&] {
            if (queries >= 0 && ++queries == c.atQuery)
                c.change(desktop);
        };
        auto outcome = operate("x");
        desktop.workspace.onFrontmostQuery = nullptr;
        EXPECT_EQ(outcome.kind, Kind::blocked);
        EXPECT_EQ(outcome.message, "貼り付け直前に入力先・権限・クリップボードが変わったため、入力を止めました。");
        EXPECT_EQ(desktop.keyboard.pasteKeyDowns(), 0);
        EXPECT_EQ(desktop.pasteboard.plainText(), c.clipboardAfter);
    }
}

TEST_F(PasteTest, FieldWithoutReadableTextIsNotPastedInto)
{
    auto f = pasteField();
    f->readErrors["AXValue"] = platform::AXError::noValue;
    EXPECT_EQ(operate("x").message, "入力欄の本文とカーソル位置を確認できないため、自動貼り付けを止めました。");
    EXPECT_EQ(desktop.pasteboard.items, original);
    EXPECT_EQ(desktop.pasteboard.clears, 0);
}

} // namespace
} // namespace veskaro::test
