#pragma once

#include "platform/Accessibility.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veskaro {

// How text is delivered to a captured field. The strategy decided at capture time governs the whole
// insertion.
enum class DirectInputStrategy {
    selectedTextFirst,
    unicodeFirst,
    automaticPaste,
};

std::string_view rawValue(DirectInputStrategy strategy);
std::optional<DirectInputStrategy> directInputStrategy(std::string_view rawValue);

// Whether line breaks survive on the paste path. Writing modes whose results are laid out in lines
// keep them there; key events and one-line modes still turn them into spaces.
enum class DirectLineBreaks {
    replace,
    keepWhenPasting,
};

// The line-break rule for the results of a writing mode ("mail", "bullets", "minutes" keep them).
DirectLineBreaks lineBreaksForMode(std::string_view modeKey);

// A captured field. Offsets are UTF-16 units; texts are kept as UTF-16 so that they line up with them.
struct DirectInputTarget {
    std::int32_t pid = 0;
    platform::AXUIElement element; // empty when there is none
    std::optional<platform::AXRange> selection;
    std::optional<std::u16string> value;
    std::optional<std::u16string> selectedText;
    DirectInputStrategy strategy = DirectInputStrategy::selectedTextFirst;
};

// What a confirmed insertion changed, enough to undo it. Opaque to the controller.
struct DirectInputReceipt {
    DirectInputTarget target;
    std::u16string insertedText;
    platform::AXRange insertedRange;
    platform::AXRange originalSelection;
    std::u16string originalSelectedText;
    std::u16string originalValue;
    std::u16string expectedValue;
    platform::AXRange expectedCaret;
};

// The result of one insertion. `receipt` only with `inserted`, `message` (Japanese, for the user)
// only with `blocked` and `uncertain`.
struct DirectInputOutcome {
    enum class Kind {
        inserted,
        blocked,
        uncertain,
        sentWithoutReadback,
    };
    Kind kind = Kind::blocked;
    std::optional<DirectInputReceipt> receipt;
    std::string message;

    static DirectInputOutcome inserted(std::optional<DirectInputReceipt> receipt)
    {
        return { Kind::inserted, std::move(receipt), {} };
    }
    static DirectInputOutcome blocked(std::string message) { return { Kind::blocked, {}, std::move(message) }; }
    static DirectInputOutcome uncertain(std::string message) { return { Kind::uncertain, {}, std::move(message) }; }
    static DirectInputOutcome sentWithoutReadback() { return { Kind::sentWithoutReadback, {}, {} }; }
};

} // namespace veskaro
