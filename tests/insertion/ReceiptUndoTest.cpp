#include "InsertionFixture.h"

namespace veskaro::test {
namespace {

using platform::AXError;
using platform::AXRange;

class ReceiptUndoTest : public InsertionTest {
protected:
    DirectInputReceipt insertWithReceipt(std::shared_ptr<FakeElement> f, const std::string& text)
    {
        auto delivery = insert(text);
        EXPECT_EQ(delivery.outcomes[0].kind, DirectInputOutcome::Kind::inserted);
        EXPECT_TRUE(delivery.outcomes[0].receipt);
        writesAfterInsertion = f->writes.size();
        return delivery.outcomes[0].receipt.value_or(DirectInputReceipt {});
    }
    std::size_t writesAfterInsertion = 0;
};

TEST_F(ReceiptUndoTest, UndoPutsTheReplacedTextAndSelectionBack)
{
    struct Case {
        std::u16string value;
        AXRange selection;
        std::string text;
        AXRange insertedRange;
        std::u16string originalSelectedText, expectedValue;
        AXRange expectedCaret;
    };
    const Case cases[] = {
        { u"abcdef", { 2, 2 }, "XY", { 2, 2 }, u"cd", u"abXYef", { 4, 0 } },
        { u"ab", { 1, 0 }, "😀", { 1, 2 }, u"", u"a😀b", { 3, 0 } },
    };
    for (const auto& c : cases) {
        DirectTextInput::resetState();
        auto f = field(c.value, c.selection);
        auto receipt = insertWithReceipt(f, c.text);
        EXPECT_EQ(receipt.insertedRange, c.insertedRange);
        EXPECT_EQ(receipt.originalSelectedText, c.originalSelectedText);
        EXPECT_EQ(receipt.expectedValue, c.expectedValue);
        EXPECT_EQ(receipt.expectedCaret, c.expectedCaret);
        EXPECT_TRUE(DirectTextInput::undo(receipt));
        EXPECT_EQ(f->value, c.value);
        EXPECT_EQ(f->selection, c.selection);
    }
}

TEST_F(ReceiptUndoTest, AnyChangeSinceTheInsertionLeavesTheFieldUntouched)
{
    struct Case {
        const char* name;
        std::function<void(FakeDesktop&, FakeElement&)> change;
    };
    const Case cases[] = {
        { "user typed",
            [](FakeDesktop&, FakeElement& f) {
                f.set(u"abXYZef", { 5, 0 });
            } },
        { "caret moved",
            [](FakeDesktop&, FakeElement& f) {
                f.selection = { 0, 0 };
            } },
        { "same text elsewhere",
            [](FakeDesktop&, FakeElement& f) {
                f.set(u"XYabXYef", { 4, 0 });
            } },
        { "other field",
            [](FakeDesktop& d, FakeElement&) {
                d.accessibility.addField(42, u"abXYef", { 4, 0 });
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DirectTextInput::resetState();
        auto f = field(u"abcdef", { 2, 2 });
        auto receipt = insertWithReceipt(f, "XY");
        c.change(desktop, *f);
        auto before = f->value;
        EXPECT_FALSE(DirectTextInput::undo(receipt));
        EXPECT_EQ(f->writes.size(), writesAfterInsertion);
        EXPECT_EQ(f->value, before);
    }
}

TEST_F(ReceiptUndoTest, NoReceiptWhenUndoCouldNotBeExact)
{
    auto lostTail = field(u"abcdef", { 2, 0 });
    lostTail->dropAfterCaretOnNextChange = 1;
    auto delivery = insert("XY");
    EXPECT_EQ(delivery.outcomes[0].kind, DirectInputOutcome::Kind::inserted);
    EXPECT_FALSE(delivery.outcomes[0].receipt);

    DirectTextInput::resetState();
    field()->settable.erase("AXSelectedTextRange");
    delivery = insert("XY");
    EXPECT_EQ(delivery.outcomes[0].kind, DirectInputOutcome::Kind::inserted);
    EXPECT_FALSE(delivery.outcomes[0].receipt);
}

TEST_F(ReceiptUndoTest, UnsupportedUndoWritePutsTheCaretBackAtTheInsertionsEnd)
{
    auto f = field(u"abcdef", { 2, 2 });
    auto receipt = insertWithReceipt(f, "XY");
    f->writeErrors["AXSelectedText"] = AXError::notImplemented;
    EXPECT_FALSE(DirectTextInput::undo(receipt));
    EXPECT_EQ(f->value, u"abXYef");
    EXPECT_EQ(f->selection, (AXRange { 4, 0 }));
}

// The undo key's grab can take the focus from the field between the undo's steps; the attempt stops,
// and the next one, once the focus is back, still finds the field as the insertion left it.
TEST_F(ReceiptUndoTest, AnAttemptThatLosesTheFocusMidwayLeavesTheNextOneTheField)
{
    auto f = field(u"abcdef", { 2, 2 });
    auto receipt = insertWithReceipt(f, "XY");
    f->afterWrite = [&](const std::string& attribute) {
        if (attribute == "AXSelectedTextRange" && f->selection == receipt.insertedRange) {
            desktop.accessibility.application(f->pid)->attributes.erase("AXFocusedUIElement");
            desktop.accessibility.systemWide->attributes.erase("AXFocusedUIElement");
        }
    };
    EXPECT_FALSE(DirectTextInput::undo(receipt));
    EXPECT_EQ(f->value, u"abXYef");
    EXPECT_EQ(f->selection, (AXRange { 4, 0 }));

    f->afterWrite = nullptr;
    desktop.accessibility.focus(f);
    EXPECT_TRUE(DirectTextInput::undo(receipt));
    EXPECT_EQ(f->value, u"abcdef");
    EXPECT_EQ(f->selection, (AXRange { 2, 2 }));

    // A field that would not take the caret back while it had no focus still has the inserted text
    // selected: that is the insertion, and the undo goes on.
    DirectTextInput::resetState();
    f = field(u"abcdef", { 2, 2 });
    receipt = insertWithReceipt(f, "XY");
    f->selection = receipt.insertedRange;
    EXPECT_TRUE(DirectTextInput::undo(receipt));
    EXPECT_EQ(f->value, u"abcdef");
    EXPECT_EQ(f->selection, (AXRange { 2, 2 }));
}

// How long a receipt stays valid is the controller's rule; the engine only looks at the field.
TEST_F(ReceiptUndoTest, UndoJudgesTheFieldNotTheReceiptsAge)
{
    auto f = field(u"ab", { 2, 0 });
    auto receipt = insertWithReceipt(f, "c");
    desktop.clock.advance(60);
    EXPECT_TRUE(DirectTextInput::undo(receipt));
    EXPECT_EQ(f->value, u"ab");
}

} // namespace
} // namespace veskaro::test
