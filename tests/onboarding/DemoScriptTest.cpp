#include "onboarding/DemoScript.h"
#include "onboarding/OnboardingText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace veskaro {
namespace {

using R = DemoKeyRole;
using B = DemoBarPhase;
using A = DemoAnchor;
using Sc = DemoScenario;

struct Moment {
    double at;
    B bar;
    bool handsFree;
    const char* caption;
    std::set<R> pressed;
};

// Each window's first instant, and the instant just before its end.
TEST(DemoScript, EveryWindowStartsAtItsStartAndEndsBeforeItsEnd)
{
    constexpr double e = 1e-9;
    struct ScenarioMoments {
        Sc scenario;
        std::vector<R> keys;
        std::vector<Moment> moments;
    };
    const std::vector<ScenarioMoments> table {
        { Sc::holdToTalk, { R::activate },
            {
                { 0, B::idle, false, "入力したい場所で", {} },
                { 0.9 - e, B::idle, false, "入力したい場所で", {} },
                { 0.9, B::recording, false, "押したまま話す", { R::activate } },
                { 3.3 - e, B::recording, false, "押したまま話す", { R::activate } },
                { 3.3, B::processing, false, "離すと、文章に整えて", {} },
                { 4.0, B::done, false, "カーソルの場所に入力", {} },
                { 4.5 - e, B::done, false, "カーソルの場所に入力", {} },
                { 4.5, B::idle, false, "カーソルの場所に入力", {} },
                { 8.0 - e, B::idle, false, "カーソルの場所に入力", {} },
            } },
        { Sc::handsFree, { R::handsFree },
            {
                { 0.9 - e, B::idle, false, "入力したい場所で", {} },
                { 0.9, B::recording, true, "押して離すと、録音が続く", { R::handsFree } },
                { 1.25 - e, B::recording, true, "押して離すと、録音が続く", { R::handsFree } },
                { 1.25, B::recording, true, "押して離すと、録音が続く", {} },
                { 4.6, B::processing, false, "もう一度押すと、入力", { R::handsFree } },
                { 4.95, B::processing, false, "もう一度押すと、入力", {} },
                { 5.3, B::done, false, "もう一度押すと、入力", {} },
                { 5.8, B::idle, false, "もう一度押すと、入力", {} },
            } },
        { Sc::cancel, { R::handsFree, R::cancel },
            {
                { 0, B::idle, false, "話している途中でも", {} },
                { 0.9, B::recording, true, "話している途中でも", { R::handsFree } },
                { 1.25, B::recording, true, "話している途中でも", {} },
                { 3.0 - e, B::recording, true, "話している途中でも", {} },
                { 3.0, B::canceled, false, "取り消すと、何も送りません", { R::cancel } },
                { 3.3, B::canceled, false, "取り消すと、何も送りません", {} },
                { 4.8 - e, B::canceled, false, "取り消すと、何も送りません", {} },
                { 4.8, B::idle, false, "話している途中でも", {} },
            } },
        { Sc::pasteLast, { R::pasteLast },
            {
                { 1.2 - e, B::idle, false, "直前の文章を、別の場所にも", {} },
                { 1.25, B::idle, false, "直前の文章を、別の場所にも", { R::pasteLast } },
                { 1.3, B::done, false, "今のカーソルの場所に入力", { R::pasteLast } },
                { 1.55, B::done, false, "今のカーソルの場所に入力", {} },
                { 1.9, B::idle, false, "今のカーソルの場所に入力", {} },
            } },
        { Sc::barClick, {},
            {
                { 1.6 - e, B::idle, false, "画面の下のバーをクリック", {} },
                { 1.6, B::recording, true, "「こんにちは」と話して、↑ で確定", {} },
                { 4.5, B::processing, false, "文章に整えて", {} },
                { 5.2, B::done, false, "カーソルの場所に入力", {} },
                { 5.7, B::idle, false, "カーソルの場所に入力", {} },
            } },
    };
    for (const ScenarioMoments& s : table)
        for (const Moment& m : s.moments) {
            SCOPED_TRACE(std::string(rawValue(s.scenario)) + " at " + std::to_string(m.at));
            const DemoFrame f = DemoScript::frame(m.at, s.scenario);
            EXPECT_EQ(f.keys, s.keys);
            EXPECT_EQ(f.bar, m.bar);
            EXPECT_EQ(f.handsFree, m.handsFree);
            EXPECT_EQ(f.caption, m.caption);
            EXPECT_EQ(f.pressed, m.pressed);
            EXPECT_EQ(f.pointer.has_value(), s.scenario == Sc::barClick);
        }
}

TEST(DemoScript, TypingRampsOverItsWindowInWholeCharacters)
{
    const int n = int(OnboardingText::characterCount(sampleText(Sc::holdToTalk)));
    ASSERT_EQ(n, 22);
    struct Case {
        Sc scenario;
        double at;
        int typed;
    };
    const std::vector<Case> cases {
        { Sc::holdToTalk, 3.99, 0 },
        { Sc::holdToTalk, 4.0, 0 },
        { Sc::holdToTalk, 4.7, int(std::trunc(0.7 * n / 1.4)) },
        { Sc::holdToTalk, 5.4, n },
        { Sc::holdToTalk, 7.9, n },
        { Sc::pasteLast, 1.35, int(std::trunc((1.35 - 1.3) * n / (1.6 - 1.3))) },
        { Sc::pasteLast, 1.6, n },
        { Sc::cancel, 5.0, 0 }, // nothing to type
        { Sc::barClick, 5.9, 6 },
        { Sc::barClick, 5.2, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DemoScript::frame(c.at, c.scenario).typed, c.typed) << rawValue(c.scenario) << " " << c.at;
}

TEST(DemoScript, TheLoopRepeatsForAnyTime)
{
    EXPECT_EQ(DemoScript::frame(8.0, Sc::holdToTalk), DemoScript::frame(0, Sc::holdToTalk));
    EXPECT_EQ(DemoScript::frame(-1, Sc::holdToTalk), DemoScript::frame(7.0, Sc::holdToTalk));
    EXPECT_EQ(DemoScript::frame(9.4 + 1.0, Sc::handsFree), DemoScript::frame(1.0, Sc::handsFree));
    EXPECT_EQ(DemoScript::frame(std::nan(""), Sc::cancel), DemoScript::frame(0, Sc::cancel));
    EXPECT_EQ(DemoScript::frame(INFINITY, Sc::cancel), DemoScript::frame(0, Sc::cancel));
}

TEST(DemoScript, TheBarClickPointerGlidesBetweenAnchorsAndClicksTwice)
{
    struct Case {
        double at;
        DemoPointer pointer;
        bool attention;
    };
    const std::vector<Case> cases {
        { 0, { A::field, A::field, 0, false }, true },
        { 0.5, { A::field, A::barStart, 0, false }, true },
        { 1.0, { A::field, A::barStart, 0.5, false }, true },
        { 1.5, { A::field, A::barStart, 1, true }, true },
        { 1.6, { A::field, A::barStart, 1, true }, false },
        { 1.75, { A::field, A::barStart, 1, false }, false },
        { 4.0, { A::barStart, A::barFinish, 1, false }, false },
        { 4.4, { A::barStart, A::barFinish, 1, true }, false },
        { 4.65, { A::barStart, A::barFinish, 1, false }, false },
        { 6.4, { A::barFinish, A::rest, 0.5, false }, false },
        { 7.0, { A::barFinish, A::rest, 1, false }, false },
    };
    for (const Case& c : cases) {
        const DemoFrame f = DemoScript::frame(c.at, Sc::barClick);
        ASSERT_TRUE(f.pointer) << c.at;
        EXPECT_EQ(f.pointer->from, c.pointer.from) << c.at;
        EXPECT_EQ(f.pointer->to, c.pointer.to) << c.at;
        EXPECT_NEAR(f.pointer->progress, c.pointer.progress, 1e-9) << c.at;
        EXPECT_EQ(f.pointer->pressed, c.pointer.pressed) << c.at;
        EXPECT_EQ(f.attention, c.attention) << c.at;
    }
}

TEST(DemoScript, LevelsTravelAcrossTheBarsWithinTheirRange)
{
    EXPECT_TRUE(DemoScript::levels(1.0, 0).empty());
    for (double t = 0; t < 20; t += 0.013) {
        const auto values = DemoScript::levels(t);
        ASSERT_EQ(values.size(), 9u);
        for (double v : values) {
            EXPECT_GE(v, 0.09);
            EXPECT_LE(v, 0.78);
        }
    }
    // Each bar shows what its right-hand neighbour showed 0.07 s earlier.
    const auto now = DemoScript::levels(3.0);
    const auto earlier = DemoScript::levels(3.0 - 0.07);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(now[i], earlier[i + 1], 1e-9);
    EXPECT_EQ(DemoScript::levels(std::nan(""), 3), std::vector<double>(3, 0.0));
}

TEST(DemoScenario, RawValuesAreTheCaseNames)
{
    for (Sc scenario : allDemoScenarios)
        EXPECT_EQ(demoScenario(rawValue(scenario)), scenario);
    EXPECT_EQ(demoScenario("Cancel"), std::nullopt);
    EXPECT_EQ(demoScenario(""), std::nullopt);
    EXPECT_EQ(question(Sc::pasteLast), std::nullopt);
    EXPECT_EQ(question(Sc::barClick), "はじめまして！");
}

TEST(OnboardingText, CharactersAreGraphemeClusters)
{
    EXPECT_EQ(OnboardingText::characterCount("👩‍💻a\u0301"), 2u);
    EXPECT_EQ(OnboardingText::leadingCharacters("👩‍💻a\u0301x", 2), "👩‍💻a\u0301");
    EXPECT_EQ(OnboardingText::leadingCharacters("ab", 5), "ab");
    EXPECT_EQ(OnboardingText::leadingCharacters("ab", 0), "");
}

} // namespace
} // namespace veskaro
