#pragma once

#include <optional>

namespace veskaro::DemoClock {

// Seconds into their loop at which every demonstration stands still; none lets them run. Written once
// by the preview launch.
inline std::optional<double> frozen;

} // namespace veskaro::DemoClock
