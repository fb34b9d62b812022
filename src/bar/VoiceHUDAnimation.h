#pragma once

namespace veskaro {

// How the views drawing a model move to a change: at once, linearly, easing in and out, or on a damped
// spring. Progress runs from 0 at the change to 1 when the change has fully arrived; a spring may
// overshoot 1 on the way.
struct VoiceHUDAnimation {
    enum class Curve { none, linear, easeInOut, spring };

    Curve curve = Curve::none;
    double duration = 0; // linear and ease-in-out
    double response = 0; // spring: the period of the undamped spring, in seconds
    double dampingFraction = 1; // spring: 1 is critically damped

    static VoiceHUDAnimation linear(double seconds) { return { Curve::linear, seconds }; }
    static VoiceHUDAnimation easeInOut(double seconds) { return { Curve::easeInOut, seconds }; }
    static VoiceHUDAnimation spring(double response, double dampingFraction)
    {
        return { Curve::spring, 0, response, dampingFraction };
    }

    bool animates() const;
    // When the change counts as arrived; 0 for no animation.
    double settlingTime() const;
    // Progress `elapsed` seconds after the change; 1 from the settling time on.
    double progress(double elapsed) const;

    friend bool operator==(const VoiceHUDAnimation&, const VoiceHUDAnimation&) = default;
};

} // namespace veskaro
