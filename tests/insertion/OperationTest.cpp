#include "InsertionFixture.h"

namespace veskaro::test {
namespace {

using platform::AXError;
using Kind = DirectInputOutcome::Kind;

class OperationTest : public InsertionTest {
protected:
    // A field that takes no AXSelectedText write, so text goes by key events.
    std::shared_ptr<FakeElement> keyField(std::u16string value = u"", platform::AXRange selection = { 0, 0 })
    {
        auto f = field(std::move(value), selection);
        f->settable.erase("AXSelectedText");
        return f;
    }
};

TEST_F(OperationTest, ConfirmedAccessibilityWriteLeavesTheDocumentedLine)
{
    field();
    auto delivery = insert("あいう");
    ASSERT_EQ(delivery.outcomes.size(), 1u);
    EXPECT_EQ(delivery.outcomes[0].kind, Kind::inserted);
    EXPECT_TRUE(delivery.outcomes[0].receipt);
    EXPECT_EQ(delivery.diagnostic,
        "方針=AXSelectedText優先 / 経路=AXSelectedText / AXsettable=可 / AX応答=success(0) / chunks=0 / "
        "baseline(value=可,selection=可) / len(before=0,payload=3,actual=3) / selection(before=0:0,actual=3:0) / "
        "expectedMatch=true / clipboard=未使用 / outcome=inserted(receipt)");
    EXPECT_TRUE(desktop.keyboard.posted.empty());
}

TEST_F(OperationTest, AccessibilityWriteReplacesTheSelectionAndKeepsLineBreaks)
{
    auto f = field(u"abcdef", { 2, 2 });
    auto delivery = insert("X\nY");
    EXPECT_EQ(delivery.outcomes[0].kind, Kind::inserted);
    EXPECT_EQ(f->value, u"abX\nYef");
    EXPECT_EQ(f->selection, (platform::AXRange { 5, 0 }));
}

TEST_F(OperationTest, UnsupportedWriteIntoAnUnchangedFieldFallsBackToKeyEvents)
{
    auto f = field(u"ab", { 2, 0 });
    f->writeErrors["AXSelectedText"] = AXError::attributeUnsupported;
    auto delivery = insert("cd");
    EXPECT_EQ(delivery.outcomes[0].kind, Kind::inserted);
    EXPECT_EQ(f->value, u"abcd");
    EXPECT_EQ(diagnosticField(delivery.diagnostic, "経路"), "Unicode(session)");
    EXPECT_EQ(diagnosticField(delivery.diagnostic, "AX応答"), "attributeUnsupported(-25205)");
    EXPECT_EQ(diagnosticField(delivery.diagnostic, "chunks"), "2");
}

TEST_F(OperationTest, DoubtfulWritesAreUncertainAndNeverRepeated)
{
    struct Case {
        AXError error;
        bool valueReadable;
        const char* message;
    };
    const Case cases[] = {
        { AXError::cannotComplete, true,
            "入力先からの応答を確認できません。文章が入っていないか確認してください。重複を防ぐため、自動では入力し直し"
            "ません。" },
        { AXError::notImplemented, false, "直接入力の結果を確認できません。入力欄の文章を確認してください。" },
    };
    for (const auto& c : cases) {
        DirectTextInput::resetState();
        auto f = field(u"ab", { 2, 0 });
        f->writeErrors["AXSelectedText"] = c.error;
        if (!c.valueReadable)
            f->readErrors["AXValue"] = AXError::noValue;
        auto delivery = insert("cd");
        ASSERT_EQ(delivery.outcomes.size(), 1u);
        EXPECT_EQ(delivery.outcomes[0].kind, Kind::uncertain);
        EXPECT_EQ(delivery.outcomes[0].message, c.message);
        desktop.clock.advance(2.0);
        EXPECT_EQ(f->writes.size(), 1u);
        EXPECT_TRUE(desktop.keyboard.posted.empty());
    }
}

TEST_F(OperationTest, KeyEventsTypeOneCharacterPerPair)
{
    auto f = keyField(u"abcdef", { 2, 2 });
    auto delivery = insert("a\r\nb\t👍🏽\uF700");
    EXPECT_EQ(delivery.outcomes[0].kind, Kind::inserted);
    EXPECT_FALSE(delivery.outcomes[0].receipt); // AXSelectedText is not settable, so no undo
    EXPECT_EQ(f->value, u"aba b 👍🏽 ef");
    ASSERT_EQ(desktop.keyboard.posted.size(), 12u);
    for (std::size_t i = 0; i < desktop.keyboard.posted.size(); ++i) {
        const auto& event = desktop.keyboard.posted[i];
        EXPECT_EQ(event.virtualKey, platform::spaceKeyCode);
        EXPECT_EQ(event.keyDown, i % 2 == 0);
        EXPECT_EQ(event.flags, 0u);
    }
    EXPECT_EQ(desktop.keyboard.posted[8].unicodeString, u"👍🏽");
    EXPECT_EQ(desktop.keyboard.endedTexts, 1) << "the keyboard hears once that the text is over";
    EXPECT_EQ(diagnosticField(delivery.diagnostic, "chunks"), "6");
    EXPECT_EQ(diagnosticField(delivery.diagnostic, "AXsettable"), "不可");
}

TEST_F(OperationTest, TextThatCannotBecomeKeyEventsIsRefusedBeforeAnythingIsSent)
{
    keyField();
    std::string longCharacter = "a";
    for (int i = 0; i < 20; ++i)
        longCharacter += "\u0301";
    EXPECT_EQ(operate("ok " + longCharacter).message, "この文章の文字を安全な入力イベントに変換できませんでした。");
    desktop.keyboard.carriedUnits = 1; // the platform would cut the emoji in half
    EXPECT_EQ(operate("😀").message, "この文章の文字を安全な入力イベントに変換できませんでした。");
    EXPECT_TRUE(desktop.keyboard.posted.empty());
}

TEST_F(OperationTest, UnicodeFirstSendsKeyEventsWithoutReceipt)
{
    auto f = field();
    auto outcome = operate("hi", DirectInputStrategy::unicodeFirst);
    EXPECT_EQ(outcome.kind, Kind::inserted);
    EXPECT_FALSE(outcome.receipt);
    EXPECT_EQ(desktop.keyboard.typed(), u"hi");
    EXPECT_TRUE(f->writes.empty());
}

TEST_F(OperationTest, EachChunkWaitsForTheFieldToShowThePreviousOne)
{
    struct Case {
        double delay;
        Kind kind;
        std::size_t pairs;
    };
    // 0.2 s per key is slow but within the 0.45 s per chunk; 0.5 s is not.
    const Case cases[] = { { 0.2, Kind::inserted, 3 }, { 0.5, Kind::uncertain, 1 } };
    for (const auto& c : cases) {
        DirectTextInput::resetState();
        desktop.keyboard.posted.clear();
        auto f = keyField();
        f->reflectDelay = c.delay;
        auto delivery = insert("abc");
        ASSERT_EQ(delivery.outcomes.size(), 1u);
        EXPECT_EQ(delivery.outcomes[0].kind, c.kind);
        desktop.clock.advance(3.0);
        EXPECT_EQ(desktop.keyboard.posted.size(), c.pairs * 2) << "delay " << c.delay;
        if (c.kind == Kind::uncertain) {
            EXPECT_EQ(delivery.outcomes[0].message,
                "入力した文字の反映を確認できないため、続きの入力を止めました。入力欄を確認してください。");
        }
    }
}

// A character typed as several keys is half there for a moment: a read-back then waits for the rest
// within the chunk's window, and a character that stays half typed stops the text.
TEST_F(OperationTest, AHalfTypedCharacterIsWaitedForNotJudged)
{
    struct Case {
        double scalarDelay;
        Kind kind;
        std::u16string shown;
    };
    const Case cases[]
        = { { 0.03, Kind::inserted, u"a👍🏽b👨‍👩‍👧x" }, { 5.0, Kind::uncertain, u"a👍" } };
    for (const auto& c : cases) {
        DirectTextInput::resetState();
        auto f = keyField();
        f->scalarDelay = c.scalarDelay;
        auto delivery = insert("a👍🏽b👨‍👩‍👧x");
        ASSERT_EQ(delivery.outcomes.size(), 1u);
        EXPECT_EQ(delivery.outcomes[0].kind, c.kind) << delivery.outcomes[0].message << " / " << *delivery.diagnostic;
        EXPECT_EQ(f->value, c.shown) << "scalar delay " << c.scalarDelay;
        if (c.kind == Kind::uncertain) {
            EXPECT_EQ(delivery.outcomes[0].message,
                "入力した文字の反映を確認できないため、続きの入力を止めました。入力欄を確認してください。");
        }
    }
}

TEST_F(OperationTest, ALostTailMustStayTheSameAtEveryLaterReadback)
{
    auto f = keyField(u"abcdef", { 2, 0 });
    f->dropAfterCaretOnNextChange = 1; // the field eats the "c" after the caret
    auto delivery = insert("XY");
    EXPECT_EQ(delivery.outcomes[0].kind, Kind::inserted);
    EXPECT_EQ(f->value, u"abXYdef");

    DirectTextInput::resetState();
    f = keyField(u"abcdef", { 2, 0 });
    f->dropAfterCaretOnNextChange = 1;
    desktop.afterKeyDown = [&](int count) {
        if (count == 2)
            f->dropAfterCaretOnNextChange = 1; // and a second one with the third key
    };
    delivery = insert("XYZ");
    EXPECT_EQ(delivery.outcomes[0].kind, Kind::uncertain);
    EXPECT_EQ(delivery.outcomes[0].message,
        "入力中にカーソル位置か文章が変わったため、続きの入力を止めました。入力欄を確認してください。");
}

TEST_F(OperationTest, MovingToAnotherFieldMidwayStopsWithoutRetry)
{
    keyField();
    desktop.afterKeyDown = [&](int count) {
        if (count == 3)
            desktop.accessibility.addField(42, u"elsewhere");
    };
    auto delivery = insert("abcdef");
    ASSERT_EQ(delivery.outcomes.size(), 1u);
    EXPECT_EQ(delivery.outcomes[0].kind, Kind::uncertain);
    EXPECT_EQ(delivery.outcomes[0].message, "入力の途中で入力先が変わりました。途中まで入った文章を確認してください。");
    desktop.clock.advance(3.0);
    EXPECT_EQ(desktop.keyboard.typed(), u"abc");
}

TEST_F(OperationTest, RefusedPostsAreBlockedFirstAndUncertainLater)
{
    keyField();
    desktop.keyboard.refusePost = true;
    EXPECT_EQ(operate("ab").message, "送信直前に入力先か権限が変わったため、入力を止めました。");

    desktop.keyboard.refusePost = false;
    desktop.afterKeyDown = [&](int) { desktop.keyboard.refusePost = true; };
    auto outcome = operate("ab");
    EXPECT_EQ(outcome.kind, Kind::uncertain);
    EXPECT_EQ(outcome.message, "入力の途中で入力先か権限が変わりました。途中まで入った文章を確認してください。");
}

TEST_F(OperationTest, UnreadableFieldIsSentWithoutReadback)
{
    auto f = keyField();
    f->readErrors["AXValue"] = AXError::noValue;
    auto delivery = insert("ab");
    EXPECT_EQ(delivery.outcomes[0].kind, Kind::sentWithoutReadback);
    EXPECT_EQ(diagnosticField(delivery.diagnostic, "expectedMatch"), "-");
    EXPECT_EQ(diagnosticField(delivery.diagnostic, "outcome"), "sentWithoutReadback");
    EXPECT_EQ(desktop.keyboard.typed(), u"ab");
}

TEST_F(OperationTest, FieldThatNeverShowsTheTextIsUncertainAfterVerification)
{
    auto f = field(u"ab", { 2, 0 });
    f->reflectDelay = 5.0;
    auto delivery = insert("c");
    EXPECT_EQ(delivery.outcomes[0].kind, Kind::uncertain);
    EXPECT_EQ(delivery.outcomes[0].message,
        "入力イベントは送信しましたが、文章の反映を確認できません。入力欄を確認してください。");
    EXPECT_NEAR(delivery.at, 0.65, 0.06);
    EXPECT_EQ(diagnosticField(delivery.diagnostic, "expectedMatch"), "false");
}

} // namespace
} // namespace veskaro::test
