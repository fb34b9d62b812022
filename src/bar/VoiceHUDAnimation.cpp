#include "bar/VoiceHUDAnimation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veskaro {

namespace {

// A spring counts as settled once it stays within this fraction of the distance it travels.
constexpr double springTolerance = 0.001;

} // namespace

bool VoiceHUDAnimation::animates() const
{
    switch (curve) {
    case Curve::none:
        return false;
    case Curve::linear:
    case Curve::easeInOut:
        return duration > 0;
    case Curve::spring:
        return response > 0 && dampingFraction > 0;
    }
    return false;
}

double VoiceHUDAnimation::settlingTime() const
{
    if (!animates())
        return 0;
    if (curve != Curve::spring)
        return duration;
    // The envelope e^(-ζω₀t) falls below the tolerance (with ζ capped at 1: an overdamped spring is
    // no slower to look settled than a critical one).
    const double omega = 2 * std::numbers::pi / response;
    return -std::log(springTolerance) / (std::min(dampingFraction, 1.0) * omega);
}

double VoiceHUDAnimation::progress(double elapsed) const
{
    if (!animates() || elapsed >= settlingTime())
        return 1;
    if (elapsed <= 0)
        return 0;
    switch (curve) {
    case Curve::none:
        return 1;
    case Curve::linear:
        return elapsed / duration;
    case Curve::easeInOut: {
        const double t = elapsed / duration;
        return t * t * (3 - 2 * t);
    }
    case Curve::spring: {
        const double omega = 2 * std::numbers::pi / response;
        const double zeta = std::min(dampingFraction, 1.0);
        const double decay = std::exp(-zeta * omega * elapsed);
        if (zeta >= 1)
            return 1 - decay * (1 + omega * elapsed);
        const double damped = omega * std::sqrt(1 - zeta * zeta);
        return 1 - decay * (std::cos(damped * elapsed) + zeta * omega / damped * std::sin(damped * elapsed));
    }
    }
    return 1;
}

} // namespace veskaro
