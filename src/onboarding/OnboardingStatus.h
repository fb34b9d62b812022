#pragma once

namespace veskaro {

// The five facts that decide where the guide may go, as one snapshot.
struct OnboardingStatus {
    bool microphoneAuthorized = false;
    bool accessibilityTrusted = false;
    // A bound key combination uses fn.
    bool usesFn = false;
    // The system's globe key does nothing.
    bool globeKeyOK = false;
    // The first practice task has a result that counts.
    bool practiceDone = false;

    // The globe-key setting matters only while fn is bound.
    bool globeKeyReady() const { return !usesFn || globeKeyOK; }

    friend bool operator==(const OnboardingStatus&, const OnboardingStatus&) = default;
};

} // namespace veskaro
