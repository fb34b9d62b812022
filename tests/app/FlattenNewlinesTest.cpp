#include "app/FlattenNewlines.h"

#include <gtest/gtest.h>

using namespace veskaro;

TEST(FlattenNewlines, JoinsLinesWithOneBlankAndTrimsTheEnds)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "first\r\nsecond", "first second" },
        { "a \n b", "a b" },
        { "a\r\rb\n\nc", "a b c" },
        { "a\tb    c", "a b c" },
        { " \t\r\nhello\n\t ", "hello" },
        { "\u3000hello\u3000", "hello" },
        { "a\u3000\u3000b", "a\u3000\u3000b" },
        { "\r\n \n\r\t ", "" },
        { "", "" },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(flattenNewlines(text), expected) << text;
}
