#include "platform/linux/AtspiAccessibilityText.h"

#include <gtest/gtest.h>

namespace veskaro::platform::linux_impl {
namespace {

// An editable text that counts as a toolkit does and can be told to fail a call.
class FakeText final : public EditableTextPort {
public:
    enum class Failure { none, refuse, refuseAfterActing };

    FakeText(std::u32string text, std::int64_t start, std::int64_t end, TextCounting counting = {})
    {
        state.text = std::move(text);
        state.start = start;
        state.end = end;
        state.hasCaret = true;
        state.counting = counting;
    }

    std::optional<TextSnapshot> read() override
    {
        if (unreadable)
            return std::nullopt;
        return state;
    }
    bool deleteText(std::int64_t start, std::int64_t end) override
    {
        if (deleteFails == Failure::refuse)
            return false;
        auto first = std::size_t(state.characterOffset(start));
        auto last = std::size_t(state.characterOffset(end));
        state.text.erase(first, last - first);
        state.start = state.end = std::int64_t(first);
        return deleteFails == Failure::none;
    }
    bool insertText(std::int64_t at, const std::string& utf8, std::int64_t length) override
    {
        ++inserts;
        bool reinsert = inserts > 1;
        Failure failure = reinsert ? reinsertFails : insertFails;
        if (failure == Failure::refuse)
            return false;
        std::u32string scalars = decodeUtf8(utf8);
        std::int64_t expected
            = state.counting.lengthsInUtf16 ? std::int64_t(utf16Of(scalars).size()) : std::int64_t(utf8.size());
        EXPECT_EQ(length, expected) << "the length in the toolkit's counting";
        auto position = std::size_t(state.characterOffset(at));
        state.text.insert(position, scalars);
        state.start = state.end = std::int64_t(position + scalars.size());
        return failure == Failure::none;
    }
    bool select(std::int64_t start, std::int64_t end) override
    {
        state.start = state.characterOffset(start);
        state.end = state.characterOffset(end);
        return true;
    }

    TextSnapshot state;
    Failure deleteFails = Failure::none;
    Failure insertFails = Failure::none;
    Failure reinsertFails = Failure::none;
    bool unreadable = false;
    int inserts = 0;
};

using Failure = FakeText::Failure;

struct ReplaceCase {
    const char* name;
    Failure deleteFails;
    Failure insertFails;
    Failure reinsertFails;
    AXError answer;
    std::u32string text; // what the field holds afterwards
    std::int64_t start, end; // and its selection, in characters
};

// "a😀" + selected "cd" + "e": the emoji in front makes characters and UTF-16 units differ.
class ReplaceSelection : public ::testing::TestWithParam<ReplaceCase> { };

TEST_P(ReplaceSelection, IsAllOrNothing)
{
    const auto& c = GetParam();
    for (TextCounting counting : { TextCounting {}, TextCounting { true, false }, TextCounting { true, true } }) {
        FakeText field(U"a😀cde", 2, 4, counting);
        field.deleteFails = c.deleteFails;
        field.insertFails = c.insertFails;
        field.reinsertFails = c.reinsertFails;
        TextSnapshot before = field.state;
        EXPECT_EQ(replaceSelection(field, before, "日本"), c.answer) << c.name;
        EXPECT_EQ(field.state.text, c.text) << c.name;
        EXPECT_EQ(field.state.start, c.start) << c.name;
        EXPECT_EQ(field.state.end, c.end) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, ReplaceSelection,
    ::testing::Values(
        ReplaceCase { "replaced", Failure::none, Failure::none, Failure::none, AXError::success, U"a😀日本e", 4, 4 },
        ReplaceCase { "insert refused after the delete: put back", Failure::none, Failure::refuse, Failure::none,
            AXError::notImplemented, U"a😀cde", 2, 4 },
        ReplaceCase { "putting back refused too: the loss is reported", Failure::none, Failure::refuse, Failure::refuse,
            AXError::cannotComplete, U"a😀e", 2, 2 },
        ReplaceCase { "delete refused without effect", Failure::refuse, Failure::none, Failure::none,
            AXError::notImplemented, U"a😀cde", 2, 4 },
        ReplaceCase { "delete done but answered as failed: put back", Failure::refuseAfterActing, Failure::none,
            Failure::none, AXError::notImplemented, U"a😀cde", 2, 4 },
        ReplaceCase { "insert done but answered as failed", Failure::none, Failure::refuseAfterActing, Failure::none,
            AXError::success, U"a😀日本e", 4, 4 }),
    [](const auto& testCase) {
        std::string name;
        for (const char* c = testCase.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(ReplaceSelection, AFieldThatCannotBeReadAfterAFailureIsInDoubt)
{
    FakeText field(U"abc", 1, 2);
    field.insertFails = Failure::refuse;
    TextSnapshot before = field.state;
    field.unreadable = true;
    EXPECT_EQ(replaceSelection(field, before, "x"), AXError::cannotComplete);
}

TEST(TextCounting, ToolkitsAndWhatACharacterCountSays)
{
    EXPECT_EQ(countingOf("Qt", "FeatherPad"), (TextCounting { true, true }));
    EXPECT_EQ(countingOf("gtk", "soffice"), (TextCounting { true, false }));
    EXPECT_EQ(countingOf("gtk", "mousepad"), (TextCounting {}));
    EXPECT_EQ(countingOf("Chromium", "Chromium"), (TextCounting {}));
    EXPECT_EQ(offsetsInUtf16From(U"a😀b", 4), true);
    EXPECT_EQ(offsetsInUtf16From(U"a😀b", 3), false);
    EXPECT_EQ(offsetsInUtf16From(U"abc", 3), std::nullopt) << "only a character outside the BMP tells";
    EXPECT_EQ(offsetsInUtf16From(U"a😀b", 7), std::nullopt);
}

TEST(TextSnapshot, AnswersTheAttributesInUtf16)
{
    TextSnapshot utf16 { U"a😀bc", 0, 0, true, { true, false } };
    utf16.start = utf16.characterOffset(3); // after the emoji, in UTF-16 units
    utf16.end = utf16.characterOffset(4);
    EXPECT_EQ(utf16.selectedText(), "b");
    EXPECT_EQ(utf16.selectedRange(), (AXRange { 3, 1 }));
    EXPECT_EQ(utf16.characterOffset(2), 1) << "inside the surrogate pair counts as its start";
    EXPECT_EQ(utf16.charactersAtUtf16(2), std::nullopt);
    EXPECT_EQ(utf16.charactersAtUtf16(3), 2);
    EXPECT_EQ(decodeUtf8("a\xff\xc0\xaf"
                         "b"),
        U"a\ufffd\ufffd\ufffdb")
        << "invalid and overlong bytes";
}

} // namespace
} // namespace veskaro::platform::linux_impl
