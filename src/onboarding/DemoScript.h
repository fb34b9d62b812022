#pragma once

#include "onboarding/DemoScenario.h"

#include <vector>

// The frame timelines of the demonstrations: pure functions of the time.
namespace veskaro::DemoScript {

// The frame of the scenario at `seconds` (any time; the scenario loops).
DemoFrame frame(double seconds, DemoScenario scenario);
// Synthetic level-meter values in 0 to 1 for the imitation bar while it records; `seconds` is the
// player's time, not reduced to the loop, so that the meter does not jump when the scenario loops.
std::vector<double> levels(double seconds, int count = 9);
// w² (3 − 2w).
double smoothstep(double w);

} // namespace veskaro::DemoScript
