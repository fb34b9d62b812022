#pragma once

#include "insertion/DirectInputTypes.h"
#include "platform/Accessibility.h"

#include <optional>
#include <string>

namespace veskaro::DirectTextInput {

// The key-event and paste form of a text (UTF-16).
std::u16string prepareText(const std::u16string& text, DirectLineBreaks lineBreaks = DirectLineBreaks::replace);

// Text arithmetic on UTF-16 units; a range is usable only inside the text and on character
// boundaries.
std::optional<std::u16string> replacement(
    const std::u16string& value, platform::AXRange range, const std::u16string& text);
std::optional<std::u16string> substring(const std::u16string& value, platform::AXRange range);
std::optional<std::u16string> insertionContentRest(const std::u16string& value, const std::u16string& original,
    platform::AXRange selection, const std::u16string& text);

} // namespace veskaro::DirectTextInput
