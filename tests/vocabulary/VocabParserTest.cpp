#include "vocabulary/VocabParser.h"
#include "vocabulary/UnicodeText.h"

#include <gtest/gtest.h>

#include <random>

using namespace veskaro;

namespace {

std::string repeat(std::string_view piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string lines(const std::vector<std::string>& all, std::string_view end = "\n")
{
    std::string text;
    for (std::size_t i = 0; i < all.size(); ++i)
        text += (i ? std::string(end) : "") + all[i];
    return text;
}

} // namespace

TEST(VocabParser, ParseLineFindsTheLeftmostSeparatorAndBuildsTheReadings)
{
    struct Case {
        const char* name;
        std::string line;
        std::optional<VocabEntry> expected;
    };
    const std::vector<Case> cases = {
        { "word alone", "VESKARO AI", VocabEntry { "VESKARO AI", {} } },
        { "arrow with two readings", "ベスカロ, べすかろ → VESKARO",
            VocabEntry { "VESKARO", { "ベスカロ", "べすかろ" } } },
        { "leftmost '=' wins over a later '->'", "ab = cd -> ef", VocabEntry { "cd -> ef", { "ab" } } },
        { "'=>' wins over '=' at one position", "ab => cd", VocabEntry { "cd", { "ab" } } },
        { "'->'", "ab->cd=ef", VocabEntry { "cd=ef", { "ab" } } },
        { "full-width equals", "よみ＝語", VocabEntry { "語", { "よみ" } } },
        { "starts with its separator", "=> word", VocabEntry { "word", {} } },
        { "ends with its separator", "ab =>", std::nullopt },
        { "only blanks after the separator", "ab →\u3000\t", std::nullopt },
        { "repeated reading kept once", "ab, ab, cd → w", VocabEntry { "w", { "ab", "cd" } } },
        { "first five of seven readings", "r1,r2,r3,r4,r5,r6,r7 → w",
            VocabEntry { "w", { "r1", "r2", "r3", "r4", "r5" } } },
        { "empty and one-scalar pieces dropped", "ab,,、 ，x, cd → w", VocabEntry { "w", { "ab", "cd" } } },
        { "a dropped piece does not count towards five", "a,b,r1,r2,r3,r4,r5 → w",
            VocabEntry { "w", { "r1", "r2", "r3", "r4", "r5" } } },
        { "canonically equivalent readings are one", "cafe\u0301, caf\u00e9 → w",
            VocabEntry { "w", { "cafe\u0301" } } },
        { "case is not folded", "ABC, abc → w", VocabEntry { "w", { "ABC", "abc" } } },
        { "voicing marks differ", "はし, ばし → 橋", VocabEntry { "橋", { "はし", "ばし" } } },
        { "reading of 51 scalars dropped", repeat("あ", 51) + ", ab → w", VocabEntry { "w", { "ab" } } },
        { "word of 50 scalars", repeat("語", 50), VocabEntry { repeat("語", 50), {} } },
        { "word of 51 scalars", repeat("語", 51), std::nullopt },
        { "word of 51 after a separator", "ab → " + repeat("x", 51), std::nullopt },
        { "scalars, not characters: a family emoji is five", repeat("👨‍👩‍👧", 10),
            VocabEntry { repeat("👨‍👩‍👧", 10), {} } },
        { "ideographic space, no-break space and tabs trimmed", "\u3000ab\t→\u00a0w\u3000",
            VocabEntry { "w", { "ab" } } },
        { "'=' with a combining mark is no separator", "ab =\u0338 cd", VocabEntry { "ab =\u0338 cd", {} } },
        { "'#' is read like any character", "# note", VocabEntry { "# note", {} } },
        { "ill-formed bytes read as U+FFFD", "ab\xff, cd → w\xfe", VocabEntry { "w\uFFFD", { "ab\uFFFD", "cd" } } },
        { "empty line", "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(VocabParser::parseLine(c.line), c.expected) << c.name;
}

TEST(VocabParser, SplitAtSeparatorGivesTheUntrimmedSides)
{
    using Split = std::optional<std::pair<std::string, std::string>>;
    EXPECT_EQ(VocabParser::splitAtSeparator(" ab = c "), (Split { { " ab ", " c " } }));
    EXPECT_EQ(VocabParser::splitAtSeparator("x=>y=z"), (Split { { "x", "y=z" } }));
    EXPECT_EQ(VocabParser::splitAtSeparator("a→"), (Split { { "a", "" } }));
    EXPECT_EQ(VocabParser::splitAtSeparator("no separator"), std::nullopt);
}

TEST(VocabParser, IsValidCountsScalarsInAClosedRange)
{
    EXPECT_TRUE(VocabParser::isValid("ab", VocabParser::soundsLikeLength));
    EXPECT_FALSE(VocabParser::isValid("あ", VocabParser::soundsLikeLength));
    EXPECT_TRUE(VocabParser::isValid(repeat("あ", 50), VocabParser::wordLength));
    EXPECT_FALSE(VocabParser::isValid(repeat("あ", 51), VocabParser::wordLength));
    EXPECT_FALSE(VocabParser::isValid("", VocabParser::wordLength));
}

TEST(VocabParser, CommentsAndBlankLinesAreSkippedAndUnreadableLinesNumbered)
{
    EXPECT_EQ(VocabParser::parseDetailed(""), VocabParseResult {});
    EXPECT_EQ(VocabParser::parseDetailed("\n\n# memo\n \t#indented\n\u3000＃全角\n"), VocabParseResult {});

    const auto result = VocabParser::parseDetailed("a\n# c\n=> \nok\r\nbad =>\rgood\n" + repeat("x", 51));
    EXPECT_EQ(result.entries, (std::vector<VocabEntry> { { "a", {} }, { "ok", {} }, { "good", {} } }));
    EXPECT_EQ(result.invalidLines, (std::vector<std::size_t> { 3, 5, 7 }));
    EXPECT_FALSE(result.truncated);
    EXPECT_EQ(VocabParser::parse("a\nb"), (std::vector<VocabEntry> { { "a", {} }, { "b", {} } }));
}

TEST(VocabParser, TheWindowsExampleReadsAsDocumented)
{
    const auto result = VocabParser::parseDetailed(
        "例）\nVESKARO AI\nベスカロ, べすかろ → VESKARO\n# 「#」で始まる行はメモ（送られません）");
    EXPECT_EQ(result.entries,
        (std::vector<VocabEntry> { { "例）", {} }, { "VESKARO AI", {} }, { "VESKARO", { "ベスカロ", "べすかろ" } } }));
    EXPECT_TRUE(result.invalidLines.empty());
}

TEST(VocabParser, LineEndsOfEveryKindNumberLinesAlike)
{
    const std::vector<std::string> text = { "a", "", "bad =>", "# c", "b → w", "x =>" };
    const auto lf = VocabParser::parseDetailed(lines(text, "\n"));
    EXPECT_EQ(lf.invalidLines, (std::vector<std::size_t> { 3, 6 }));
    EXPECT_EQ(VocabParser::parseDetailed(lines(text, "\r")), lf);
    EXPECT_EQ(VocabParser::parseDetailed(lines(text, "\r\n")), lf);
    EXPECT_EQ(VocabParser::parseDetailed("a\n\rbad =>").invalidLines, (std::vector<std::size_t> { 3 }))
        << "LF then CR is two line ends";
}

TEST(VocabParser, ReadingStopsAtTheFirstValidEntryBeyondTheLimit)
{
    std::vector<std::string> text;
    for (int i = 1; i <= 100; ++i)
        text.push_back("word" + std::to_string(i));
    const auto exactly = VocabParser::parseDetailed(lines(text));
    EXPECT_EQ(exactly.entries.size(), 100u);
    EXPECT_FALSE(exactly.truncated);

    text.push_back("between =>"); // line 101: before the 101st valid line, so reported
    text.push_back("word101"); // line 102
    text.push_back("after =>"); // beyond the cut: never examined
    const auto cut = VocabParser::parseDetailed(lines(text));
    EXPECT_EQ(cut.entries.size(), 100u);
    EXPECT_EQ(cut.entries.back().word, "word100");
    EXPECT_TRUE(cut.truncated);
    EXPECT_EQ(cut.invalidLines, (std::vector<std::size_t> { 101 }));
}

TEST(VocabParser, JsonArrayIsTheFormSentToTheService)
{
    EXPECT_EQ(VocabParser::jsonArray({}).dump(), "[]");
    const auto json = VocabParser::jsonArray({ { "VESKARO", { "ベスカロ", "べすかろ" } }, { "X", {} } });
    EXPECT_EQ(json, nlohmann::json::parse(R"([{"word": "VESKARO", "sounds_like": ["ベスカロ", "べすかろ"]},
                                  {"word": "X", "sounds_like": []}])"));
    EXPECT_NO_THROW(VocabParser::jsonArray({ { "bad\xff", { "\xc3" } } }).dump());
}

// Whatever the text, parsing ends and everything it gives keeps the format's limits.
TEST(VocabParser, AnyTextParsesWithinTheFormatsLimits)
{
    const std::vector<std::string> pieces
        = { "=", ">", "-", "→", "＝", ",", "、", "，", "#", "＃", " ", "\t", "\u3000", "\r", "\n", "\r\n", "あ", "a",
              "\xe3", "\x80", "\xff", "\xf0\x9f", "\u0301", "\u0338", std::string(1, '\0'), "👨‍👩‍👧" };
    std::mt19937 random(20240611);
    auto check = [](const std::string& text) {
        const auto result = VocabParser::parseDetailed(text);
        EXPECT_LE(result.entries.size(), VocabParser::maxEntries);
        EXPECT_TRUE(std::is_sorted(result.invalidLines.begin(), result.invalidLines.end()));
        for (const auto& entry : result.entries) {
            EXPECT_TRUE(VocabParser::isValid(entry.word, VocabParser::wordLength));
            EXPECT_EQ(unicode::validUtf8(entry.word), entry.word);
            EXPECT_LE(entry.soundsLike.size(), VocabParser::maxSoundsLike);
            for (const auto& reading : entry.soundsLike)
                EXPECT_TRUE(VocabParser::isValid(reading, VocabParser::soundsLikeLength));
        }
        EXPECT_NO_THROW(VocabParser::jsonArray(result.entries).dump());
    };
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 600);
        for (int i = 0; i < length; ++i)
            text += pieces[random() % pieces.size()];
        check(text);
    }
    std::string bytes(1 << 16, '\0');
    for (auto& byte : bytes)
        byte = static_cast<char>(random());
    check(bytes);
    // One very long line: a readings part of a million bytes still gives its one entry.
    const auto longLine = VocabParser::parseDetailed(repeat("ab,", 300000) + "→ w");
    ASSERT_EQ(longLine.entries.size(), 1u);
    EXPECT_EQ(longLine.entries[0], (VocabEntry { "w", { "ab" } }));
}
