#pragma once

#include "insertion/DirectInputTypes.h"

#include <optional>
#include <string>

namespace veskaro::DirectTextInput {

// The receipt of an insertion confirmed exactly, or nothing when it could not be undone.
std::optional<DirectInputReceipt> receipt(const DirectInputTarget& before, const std::u16string& payload,
    const std::u16string& value, std::optional<platform::AXRange> selection);
// Puts the replaced text back when the field still looks exactly as the insertion left it. Any thread
// (a synchronous hop to the main queue).
bool undo(const DirectInputReceipt& receipt);

} // namespace veskaro::DirectTextInput
