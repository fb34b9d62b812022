#pragma once

#include <optional>
#include <string>
#include <variant>

namespace veskaro {

// A failed dictation: a sentence for the user, and a technical line for the last-result window.
struct VoiceError {
    std::string message;
    std::optional<std::string> diagnostic;

    bool operator==(const VoiceError&) const = default;
};

// The finished text (unchanged; trimming is the caller's), or why there is none.
using DictationResult = std::variant<std::string, VoiceError>;

} // namespace veskaro
