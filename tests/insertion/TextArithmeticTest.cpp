#include "insertion/DirectTextInput.h"
#include "insertion/DirectUtf16.h"

#include <gtest/gtest.h>

namespace veskaro {
namespace {

using platform::AXRange;

TEST(PrepareText, TurnsControlAndFunctionKeyCharactersIntoSpaces)
{
    struct Case {
        std::u16string in, replaced, keptForPaste;
    };
    const Case cases[] = {
        { u"a\r\nb", u"a b", u"a\nb" },
        { u"a\rb\nc", u"a b c", u"a\nb\nc" },
        { u"a\tb", u"a b", u"a b" },
        { u"a\uF700b\uF747", u"a b ", u"a b " },
        { u"x\u2028y\u2029", u"x y ", u"x\ny\n" },
        { u"\u007F\u0085\u009F", u"   ", u"   " },
        { u"é😀\u3000", u"é😀\u3000", u"é😀\u3000" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DirectTextInput::prepareText(c.in), c.replaced) << utf16::toUtf8(c.in);
        EXPECT_EQ(DirectTextInput::prepareText(c.in, DirectLineBreaks::keepWhenPasting), c.keptForPaste);
    }
}

TEST(TextArithmetic, ReplacesOnlyUsableRanges)
{
    const std::u16string emoji = u"a😀b"; // the face is two UTF-16 units at 1..3
    const std::u16string accent = u"e\u0301x"; // e + combining acute is one character
    struct Case {
        std::u16string value;
        AXRange range;
        std::optional<std::u16string> replaced;
    };
    const Case cases[] = {
        { u"abcdef", { 2, 2 }, u"abXYef" },
        { u"abcdef", { 6, 0 }, u"abcdefXY" },
        { u"", { 0, 0 }, u"XY" },
        { u"abcdef", { 5, 2 }, std::nullopt },
        { u"abcdef", { -1, 1 }, std::nullopt },
        { u"abcdef", { 1, -1 }, std::nullopt },
        { emoji, { 1, 2 }, u"aXYb" },
        { emoji, { 2, 0 }, std::nullopt },
        { emoji, { 1, 1 }, std::nullopt },
        { accent, { 1, 0 }, std::nullopt },
        { accent, { 2, 1 }, u"e\u0301XY" },
    };
    for (const auto& c : cases) {
        auto text
            = utf16::toUtf8(c.value) + " " + std::to_string(c.range.location) + ":" + std::to_string(c.range.length);
        EXPECT_EQ(DirectTextInput::replacement(c.value, c.range, u"XY"), c.replaced) << text;
        EXPECT_EQ(DirectTextInput::substring(c.value, c.range).has_value(), c.replaced.has_value()) << text;
    }
    EXPECT_EQ(DirectTextInput::substring(u"abcdef", { 2, 2 }), u"cd");
    EXPECT_EQ(DirectTextInput::substring(emoji, { 1, 2 }), u"😀");
}

TEST(TextArithmetic, ContentRestAllowsALostTailButNothingGained)
{
    const std::u16string original = u"abcdef";
    const AXRange selection { 2, 2 }; // "cd" replaced, old tail "ef"
    struct Case {
        std::u16string value;
        std::optional<std::u16string> rest;
    };
    const Case cases[] = {
        { u"abXYef", u"ef" },
        { u"abXYf", u"f" },
        { u"abXY", u"" },
        { u"abXYe", std::nullopt }, // kept the wrong end of the tail
        { u"abXYefg", std::nullopt },
        { u"abXef", std::nullopt },
        { u"zbXYef", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DirectTextInput::insertionContentRest(c.value, original, selection, u"XY"), c.rest)
            << utf16::toUtf8(c.value);
    EXPECT_EQ(DirectTextInput::insertionContentRest(u"XY", u"ab", { 3, 0 }, u"XY"), std::nullopt);
}

TEST(TextArithmetic, ContentRestRepairsAHalfSurrogatePair)
{
    // The field kept only the low half of an emoji after the caret.
    std::u16string original = u"a😀";
    std::u16string value = u"aX";
    value.push_back(original[2]);
    EXPECT_EQ(DirectTextInput::insertionContentRest(value, original, { 1, 0 }, u"X"), u"\uFFFD");
}

TEST(Characters, SplitsIntoGraphemeClusters)
{
    auto clusters = utf16::characters(u"a👍🏽\u0915\u094D\u0937e\u0301👨\u200D👩\u200D👧");
    ASSERT_EQ(clusters.size(), 5u);
    EXPECT_EQ(clusters[1], u"👍🏽");
    EXPECT_EQ(clusters[2], u"\u0915\u094D\u0937");
    EXPECT_EQ(clusters[4].size(), 8u);
}

TEST(Strategy, RawValuesRoundTripAndUnknownTextsGiveNothing)
{
    for (auto strategy : { DirectInputStrategy::selectedTextFirst, DirectInputStrategy::unicodeFirst,
             DirectInputStrategy::automaticPaste })
        EXPECT_EQ(directInputStrategy(rawValue(strategy)), strategy);
    EXPECT_EQ(rawValue(DirectInputStrategy::automaticPaste), "自動貼付(元復元)");
    EXPECT_EQ(directInputStrategy("AXSelectedText"), std::nullopt);
}

TEST(LineBreaks, KeptOnlyForModesLaidOutInLines)
{
    for (const char* mode : { "mail", "bullets", "minutes" })
        EXPECT_EQ(lineBreaksForMode(mode), DirectLineBreaks::keepWhenPasting) << mode;
    for (const char* mode : { "plain", "chat", "" })
        EXPECT_EQ(lineBreaksForMode(mode), DirectLineBreaks::replace) << mode;
}

} // namespace
} // namespace veskaro
