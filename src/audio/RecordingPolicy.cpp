#include "audio/RecordingPolicy.h"

#include <algorithm>
#include <cmath>

namespace veskaro::RecordingPolicy {

namespace {
constexpr std::size_t maximumByteCount = maximumBase64Characters / 4 * 3;
constexpr double shortestTimeout = 60;
constexpr double longestTimeout = 300;
} // namespace

bool accepts(std::size_t byteCount) { return byteCount >= 1 && byteCount <= maximumByteCount; }

double requestTimeout(double duration)
{
    if (std::isnan(duration))
        return shortestTimeout;
    return std::clamp(0.5 * duration + 30, shortestTimeout, longestTimeout);
}

} // namespace veskaro::RecordingPolicy
