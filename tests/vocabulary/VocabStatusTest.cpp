#include "vocabulary/VocabStatus.h"

#include <gtest/gtest.h>

namespace veskaro {
namespace {

struct StatusCase {
    const char* name;
    std::size_t entries;
    std::vector<std::size_t> invalidLines;
    bool truncated;
    VocabStatus expected;
};

TEST(VocabStatus, StatusLineParts)
{
    const std::vector<StatusCase> cases {
        { "empty", 0, {}, false, { "登録：0語", false } },
        { "one invalid line", 3, { 2 }, false,
            { "登録：3語\u3000⚠️ 読み取れない行：2（表記は1〜50文字）", true } },
        { "five listed in full", 1, { 1, 2, 3, 4, 9 }, false,
            { "登録：1語\u3000⚠️ 読み取れない行：1, 2, 3, 4, 9（表記は1〜50文字）", true } },
        { "more than five", 1, { 1, 2, 3, 4, 5, 6, 7 }, false,
            { "登録：1語\u3000⚠️ 読み取れない行：1, 2, 3, 4, 5 ほか（表記は1〜50文字）",
                true } },
        { "truncated", 100, {}, true,
            { "登録：100語\u3000⚠️ 100語を超えた分は使われません", true } },
        { "both, invalid lines first", 100, { 4 }, true,
            { "登録：100語\u3000⚠️ 読み取れない行：4（表記は1〜50文字）\u3000⚠️ "
              "100語を超えた分は使われません",
                true } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(vocabStatus(c.entries, c.invalidLines, c.truncated), c.expected) << c.name;
}

TEST(VocabStatus, ChangedElsewhereComparesCanonicalEquivalence)
{
    EXPECT_FALSE(vocabChangedElsewhere("VESKARO", "VESKARO"));
    // が composed (U+304C) and decomposed (か U+304B + U+3099) are the same text.
    EXPECT_FALSE(vocabChangedElsewhere("\u304C\u3089\u3059", "\u304B\u3099\u3089\u3059"));
    EXPECT_TRUE(vocabChangedElsewhere("", "VESKARO"));
    EXPECT_TRUE(vocabChangedElsewhere("はし", "ばし"));
    EXPECT_TRUE(vocabChangedElsewhere("VESKARO\n", "VESKARO"));
}

} // namespace
} // namespace veskaro
