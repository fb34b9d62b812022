#pragma once

namespace veskaro {

enum class VoiceHUDPhase {
    idle,
    modeMenu,
    recording,
    awaitingConfirmation,
    processing,
    done,
    success,
    warning,
    error,
    message,
};

} // namespace veskaro
