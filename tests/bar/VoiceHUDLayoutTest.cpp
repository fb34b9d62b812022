#include "bar/VoiceHUDLayout.h"
#include "config/Modes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace veskaro {
namespace {

using P = VoiceHUDPhase;

// Every byte is 5 points wide; a wrapped text takes as many 15-point lines as its width needs.
class FixedMeasurer final : public VoiceHUDTextMeasurer {
public:
    double lineWidth(const std::string& text) const override { return 5.0 * static_cast<double>(text.size()); }
    double wrappedHeight(const std::string& text, double width) const override
    {
        return text.empty() ? 0 : 15 * std::ceil(lineWidth(text) / width);
    }
};

TEST(VoiceHUDLayout, InsetsAreAnEighthRoundedUpPlusTwelve)
{
    EXPECT_EQ(VoiceHUDLayout::inset(30), 16);
    EXPECT_EQ(VoiceHUDLayout::inset(88), 23);
    EXPECT_EQ(VoiceHUDLayout::inset(180), 35) << "22.5 rounds up";
    EXPECT_EQ(VoiceHUDLayout::insets(P::modeMenu, 500, 700), (VoiceHUDSize { 23, 16 }));
    EXPECT_EQ(VoiceHUDLayout::insets(P::recording, 180, 48), (VoiceHUDSize { 35, 18 }));
}

TEST(VoiceHUDLayout, FixedSizesAndTheirWindows)
{
    setModes(defaultModes());
    const FixedMeasurer measurer;
    struct Case {
        P phase;
        double maximumWidth;
        VoiceHUDSize bar;
        VoiceHUDSize window;
    };
    for (const Case& c : {
             Case { P::idle, 580, { 88, 30 }, { 134, 62 } },
             Case { P::modeMenu, 580, { 168, 209 }, { 214, 241 } },
             Case { P::recording, 580, { 180, 48 }, { 250, 84 } },
             Case { P::processing, 580, { 60, 40 }, { 100, 74 } },
             Case { P::done, 160, { 60, 40 }, { 100, 74 } },
             Case { P::awaitingConfirmation, 580, { 420, 94 }, { 550, 142 } },
             Case { P::awaitingConfirmation, 300, { 300, 94 }, { 300 + 2 * 50, 142 } },
         }) {
        SCOPED_TRACE(static_cast<int>(c.phase));
        const VoiceHUDSize bar
            = VoiceHUDLayout::size(c.phase, "長い長い長いメッセージは測られない", c.maximumWidth, measurer);
        EXPECT_EQ(bar, c.bar);
        const VoiceHUDSize margins = VoiceHUDLayout::insets(c.phase, bar.width, bar.height);
        EXPECT_EQ((VoiceHUDSize { bar.width + 2 * margins.width, bar.height + 2 * margins.height }), c.window);
    }
}

TEST(VoiceHUDLayout, TextPhasesMeasureTheMessage)
{
    const FixedMeasurer measurer;
    struct Case {
        std::string message;
        double maximumWidth;
        VoiceHUDSize size;
    };
    for (const Case& c : {
             Case { "", 580, { 210, 50 } }, // the minimum
             Case { "short", 160, { 160, 50 } }, // the maximum wins over the minimum
             Case { std::string(40, 'a'), 580, { 272, 50 } }, // 200 + 72, one line
             Case { std::string(120, 'a'), 580, { 580, 62 } }, // 600 wide: two lines in 508
             Case { std::string(1000, 'a'), 300, { 300, 22 * 15 + 32 } }, // 5000 in 228: 22 lines, no limit
         }) {
        SCOPED_TRACE(c.message.size());
        EXPECT_EQ(VoiceHUDLayout::size(P::warning, c.message, c.maximumWidth, measurer), c.size);
    }
    for (P phase : { P::success, P::error, P::message })
        EXPECT_EQ(VoiceHUDLayout::size(phase, "", 580, measurer), (VoiceHUDSize { 210, 50 }));
}

TEST(VoiceHUDLayout, TheMenuFollowsTheModesTable)
{
    setModes(defaultModes());
    EXPECT_EQ(VoiceHUDLayout::menuHeight(), 209);
    auto six = defaultModes();
    six.push_back({ "extra", "追加" });
    setModes(six);
    EXPECT_EQ(VoiceHUDLayout::menuHeight(), 237);
    setModes(defaultModes());
}

} // namespace
} // namespace veskaro
