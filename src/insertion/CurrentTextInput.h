#pragma once

#include "insertion/DirectInputTypes.h"

#include <functional>
#include <optional>
#include <string>

namespace veskaro::CurrentTextInput {

// How long a call keeps trying to find a field that takes the text, and how often.
inline constexpr double attemptWindow = 1.2;
inline constexpr double retryInterval = 0.12;

// The only door into text insertion. Any thread; returns at once. `completion` runs exactly once on the
// main thread, after lastOperationDiagnostic() holds this call's line. Refusals before anything reached
// the field are retried within the window; nothing else ever is, so no text is inserted twice.
// `lineBreaks` comes from the writing mode of the text (lineBreaksForMode).
void insert(std::string text, std::function<void(DirectInputOutcome)> completion,
    DirectLineBreaks lineBreaks = DirectLineBreaks::replace);

// The diagnostic of the latest finished call; main thread only.
const std::optional<std::string>& lastOperationDiagnostic();

} // namespace veskaro::CurrentTextInput
