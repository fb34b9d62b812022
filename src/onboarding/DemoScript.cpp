#include "onboarding/DemoScript.h"

#include "onboarding/OnboardingText.h"

#include <algorithm>
#include <cmath>

namespace veskaro::DemoScript {

namespace {

using R = DemoKeyRole;
using B = DemoBarPhase;
using A = DemoAnchor;

// Every window is half-open: [start, end).
struct Window {
    double start;
    double end;
    bool contains(double t) const { return t >= start && t < end; }
};

struct Press {
    R role;
    Window window;
};

struct Segment {
    Window window;
    B bar;
    bool handsFree;
    const char* caption;
};

struct Glide {
    double start;
    double end;
    A from;
    A to;
};

struct Script {
    std::vector<R> keys;
    std::vector<Press> presses;
    std::optional<Window> typing;
    std::vector<Segment> segments;
    std::optional<Window> attention;
    std::vector<Glide> glides; // empty: no pointer
    std::vector<Window> clicks;
};

const Script& script(DemoScenario scenario)
{
    static const Script scripts[] = {
        // holdToTalk
        { { R::activate }, { { R::activate, { 0.9, 3.3 } } }, Window { 4.0, 5.4 },
            {
                { { 0, 0.9 }, B::idle, false, "入力したい場所で" },
                { { 0.9, 3.3 }, B::recording, false, "押したまま話す" },
                { { 3.3, 4.0 }, B::processing, false, "離すと、文章に整えて" },
                { { 4.0, 4.5 }, B::done, false, "カーソルの場所に入力" },
                { { 4.5, 8.0 }, B::idle, false, "カーソルの場所に入力" },
            },
            std::nullopt, {}, {} },
        // handsFree
        { { R::handsFree }, { { R::handsFree, { 0.9, 1.25 } }, { R::handsFree, { 4.6, 4.95 } } }, Window { 5.3, 7.0 },
            {
                { { 0, 0.9 }, B::idle, false, "入力したい場所で" },
                { { 0.9, 4.6 }, B::recording, true, "押して離すと、録音が続く" },
                { { 4.6, 5.3 }, B::processing, false, "もう一度押すと、入力" },
                { { 5.3, 5.8 }, B::done, false, "もう一度押すと、入力" },
                { { 5.8, 9.4 }, B::idle, false, "もう一度押すと、入力" },
            },
            std::nullopt, {}, {} },
        // cancel
        { { R::handsFree, R::cancel }, { { R::handsFree, { 0.9, 1.25 } }, { R::cancel, { 3.0, 3.3 } } }, std::nullopt,
            {
                { { 0, 0.9 }, B::idle, false, "話している途中でも" },
                { { 0.9, 3.0 }, B::recording, true, "話している途中でも" },
                { { 3.0, 4.8 }, B::canceled, false, "取り消すと、何も送りません" },
                { { 4.8, 7.0 }, B::idle, false, "話している途中でも" },
            },
            std::nullopt, {}, {} },
        // pasteLast
        { { R::pasteLast }, { { R::pasteLast, { 1.2, 1.55 } } }, Window { 1.3, 1.6 },
            {
                { { 0, 1.3 }, B::idle, false, "直前の文章を、別の場所にも" },
                { { 1.3, 1.9 }, B::done, false, "今のカーソルの場所に入力" },
                { { 1.9, 6.5 }, B::idle, false, "今のカーソルの場所に入力" },
            },
            std::nullopt, {}, {} },
        // barClick
        { {}, {}, Window { 5.2, 5.9 },
            {
                { { 0, 1.6 }, B::idle, false, "画面の下のバーをクリック" },
                { { 1.6, 4.5 }, B::recording, true, "「こんにちは」と話して、↑ で確定" },
                { { 4.5, 5.2 }, B::processing, false, "文章に整えて" },
                { { 5.2, 5.7 }, B::done, false, "カーソルの場所に入力" },
                { { 5.7, 10.0 }, B::idle, false, "カーソルの場所に入力" },
            },
            Window { 0, 1.6 },
            { { 0.5, 1.5, A::field, A::barStart }, { 2.8, 3.9, A::barStart, A::barFinish },
                { 5.9, 6.9, A::barFinish, A::rest } },
            { { 1.5, 1.75 }, { 4.4, 4.65 } } },
    };
    return scripts[static_cast<std::size_t>(scenario)];
}

int typedAt(double tau, const Window& ramp, std::size_t characters)
{
    if (characters == 0 || tau < ramp.start)
        return 0;
    if (tau >= ramp.end)
        return static_cast<int>(characters);
    const double n = static_cast<double>(characters);
    const double count = std::trunc((tau - ramp.start) * n / (ramp.end - ramp.start));
    return static_cast<int>(std::min(count, n));
}

DemoPointer pointerAt(double tau, const Script& s)
{
    DemoPointer pointer;
    pointer.pressed = std::any_of(s.clicks.begin(), s.clicks.end(), [&](const Window& w) { return w.contains(tau); });
    const Glide* last = nullptr;
    for (const Glide& glide : s.glides)
        if (glide.start <= tau)
            last = &glide;
    if (!last) {
        pointer.from = pointer.to = s.glides.front().from;
        return pointer;
    }
    pointer.from = last->from;
    pointer.to = last->to;
    pointer.progress = smoothstep(std::min((tau - last->start) / (last->end - last->start), 1.0));
    return pointer;
}

// Counted once: the player asks for every frame.
std::size_t sampleLength(DemoScenario scenario)
{
    static const auto lengths = [] {
        std::array<std::size_t, allDemoScenarios.size()> counted {};
        for (DemoScenario each : allDemoScenarios)
            counted[static_cast<std::size_t>(each)] = OnboardingText::characterCount(sampleText(each));
        return counted;
    }();
    return lengths[static_cast<std::size_t>(scenario)];
}

} // namespace

double smoothstep(double w) { return w * w * (3 - 2 * w); }

DemoFrame frame(double seconds, DemoScenario scenario)
{
    const double loop = duration(scenario);
    double tau = std::fmod(seconds, loop);
    if (tau < 0)
        tau += loop;
    if (!(tau >= 0 && tau < loop)) // not finite, or a remainder that rounded up to the loop
        tau = 0;
    const Script& s = script(scenario);

    DemoFrame frame;
    frame.keys = s.keys;
    for (const Press& press : s.presses)
        if (press.window.contains(tau))
            frame.pressed.insert(press.role);
    for (const Segment& segment : s.segments)
        if (segment.window.contains(tau)) {
            frame.bar = segment.bar;
            frame.handsFree = segment.handsFree;
            frame.caption = segment.caption;
        }
    if (s.typing)
        frame.typed = typedAt(tau, *s.typing, sampleLength(scenario));
    frame.attention = s.attention && s.attention->contains(tau);
    if (!s.glides.empty())
        frame.pointer = pointerAt(tau, s);
    return frame;
}

std::vector<double> levels(double seconds, int count)
{
    std::vector<double> values;
    for (int i = 0; i < count; ++i) {
        const double a = seconds - 0.07 * (count - 1 - i);
        double value
            = 0.55 * (0.12 * std::sin(13 * a) + (0.45 * std::sin(1.7 * a + 0.6) + 0.55) * std::abs(std::sin(5.3 * a)))
            + 0.16;
        if (std::isnan(value))
            value = 0;
        values.push_back(std::clamp(value, 0.0, 1.0));
    }
    return values;
}

} // namespace veskaro::DemoScript
