#include "lastresult/LastTextView.h"

#include <gtest/gtest.h>

namespace veskaro {
namespace {

TEST(LastTextView, TextCountsOnlyWhenNotBlank)
{
    const std::vector<std::pair<std::optional<std::string>, bool>> cases {
        { std::nullopt, false },
        { "", false },
        { " \n\t\r\n\u3000", false },
        { "\u00A0\u2028", false },
        { "a", true },
        { "  こんにちは\n", true },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ((LastTextView { text }).hasText(), expected) << text.value_or("(none)");
}

TEST(LastTextView, BlankStatusReadsAsNoRecordAndOtherStatusesStayVerbatim)
{
    EXPECT_EQ((LastTextView { .status = "" }).displayedStatus(), "状態の記録はまだありません");
    EXPECT_EQ((LastTextView { .status = " \n " }).displayedStatus(), "状態の記録はまだありません");
    EXPECT_EQ((LastTextView { .status = " 入力しました " }).displayedStatus(), " 入力しました ");
}

TEST(LastTextView, BlankDetailIsAbsent)
{
    EXPECT_EQ((LastTextView {}).displayedDetail(), std::nullopt);
    EXPECT_EQ((LastTextView { .detail = "  \n" }).displayedDetail(), std::nullopt);
    EXPECT_EQ((LastTextView { .detail = "  経路: AX書き込み" }).displayedDetail(), "  経路: AX書き込み");
}

TEST(LastTextView, PasteHintNeedsRetryAndTheSwitch)
{
    const std::string hint = "入力先にカーソルを置き、⌃⌘V を押すと入力できます。";
    for (bool canRetry : { false, true })
        for (bool enabled : { false, true }) {
            LastTextView view { .text = "文章", .canRetry = canRetry };
            EXPECT_EQ(
                view.pasteHint(enabled, "⌃⌘V"), canRetry && enabled ? std::optional<std::string>(hint) : std::nullopt)
                << canRetry << enabled;
        }
}

} // namespace
} // namespace veskaro
