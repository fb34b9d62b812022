#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace veskaro {

// The key demonstrations of the guide; the raw value is the case name.
enum class DemoScenario {
    holdToTalk,
    handsFree,
    cancel,
    pasteLast,
    barClick,
};

inline constexpr std::array<DemoScenario, 5> allDemoScenarios { DemoScenario::holdToTalk, DemoScenario::handsFree,
    DemoScenario::cancel, DemoScenario::pasteLast, DemoScenario::barClick };

// "holdToTalk", "handsFree", "cancel", "pasteLast", "barClick" (case-sensitive); none for any other text.
std::optional<DemoScenario> demoScenario(std::string_view rawValue);
std::string_view rawValue(DemoScenario scenario);
// The length of one loop, in seconds.
double duration(DemoScenario scenario);
// The other person's message in the imitation chat; none for the mail window.
std::optional<std::string_view> question(DemoScenario scenario);
// What the demonstration types into the imitation window.
std::string_view sampleText(DemoScenario scenario);
// The moment shown while the desktop asks for less motion.
double stillTime(DemoScenario scenario);

// A keycap group of a demonstration.
enum class DemoKeyRole { activate, handsFree, cancel, pasteLast };

// The imitation bar's state.
enum class DemoBarPhase { idle, recording, processing, done, canceled };

// The places between which the drawn pointer moves.
enum class DemoAnchor { field, barStart, barFinish, rest };

struct DemoPointer {
    DemoAnchor from = DemoAnchor::field;
    DemoAnchor to = DemoAnchor::field;
    double progress = 0; // 0 at from, 1 at to, eased already
    bool pressed = false;
    friend bool operator==(const DemoPointer&, const DemoPointer&) = default;
};

// The whole picture of a demonstration at one moment.
struct DemoFrame {
    std::vector<DemoKeyRole> keys = {};
    std::set<DemoKeyRole> pressed = {};
    DemoBarPhase bar = DemoBarPhase::idle;
    bool handsFree = false;
    // Characters (grapheme clusters) of the sample text shown typed.
    int typed = 0;
    std::optional<DemoPointer> pointer = {};
    bool attention = false;
    std::string caption = {};
    friend bool operator==(const DemoFrame&, const DemoFrame&) = default;
};

} // namespace veskaro
