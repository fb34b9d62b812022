#include "insertion/DirectInputReceipt.h"

#include "insertion/DirectTextInput.h"
#include "insertion/DirectUtf16.h"
#include "platform/Dispatch.h"

namespace veskaro::DirectTextInput {

using platform::AXError;
using platform::AXRange;

std::optional<DirectInputReceipt> receipt(const DirectInputTarget& before, const std::u16string& payload,
    const std::u16string& value, std::optional<AXRange> selection)
{
    if (before.strategy != DirectInputStrategy::selectedTextFirst || !before.element)
        return std::nullopt;
    if (!access().isSettable(before.element, "AXSelectedText")
        || !access().isSettable(before.element, "AXSelectedTextRange"))
        return std::nullopt;
    if (!before.value || !before.selection)
        return std::nullopt;
    auto original = substring(*before.value, *before.selection);
    auto expected = replacement(*before.value, *before.selection, payload);
    if (!original || !expected || value != *expected)
        return std::nullopt;
    const std::int64_t location = before.selection->location;
    if (!selection || selection->length != 0 || selection->location != location + utf16::length(payload))
        return std::nullopt;
    return DirectInputReceipt { before, payload, { location, utf16::length(payload) }, *before.selection, *original,
        *before.value, *expected, { selection->location, 0 } };
}

namespace {

bool undoOnMain(const DirectInputReceipt& receipt)
{
    const DirectInputTarget& target = receipt.target;
    if (target.strategy != DirectInputStrategy::selectedTextFirst || !isCurrent(target, false) || !target.element)
        return false;
    const auto& element = target.element;
    auto shows = [&](const std::u16string& value, const AXRange& selection) {
        return readText(element, "AXValue") == value && range(element) == selection;
    };
    // One read of each: the caret put back later is the one that was checked.
    auto value = readText(element, "AXValue");
    auto caret = range(element);
    // The inserted text still selected is how an earlier attempt that lost the focus midway may
    // have left the field.
    if (value != receipt.expectedValue || (caret != receipt.expectedCaret && caret != receipt.insertedRange))
        return false;
    if (substring(*value, receipt.insertedRange) != receipt.insertedText)
        return false;
    if (!access().isSettable(element, "AXSelectedTextRange") || !access().isSettable(element, "AXSelectedText"))
        return false;
    if (access().write(element, "AXSelectedTextRange", receipt.insertedRange) != AXError::success)
        return false;
    // An attempt that stops with the inserted text still selected puts the caret back: a later
    // attempt (the focus comes back after the key's grab) finds the field as the insertion left it.
    auto putCaretBack = [&] {
        if (shows(receipt.expectedValue, receipt.insertedRange))
            access().write(element, "AXSelectedTextRange", receipt.expectedCaret);
        return false;
    };
    if (!isCurrent(target, false) || !shows(receipt.expectedValue, receipt.insertedRange))
        return putCaretBack();
    AXError result = access().write(element, "AXSelectedText", utf16::toUtf8(receipt.originalSelectedText));
    if (result == AXError::success) {
        if (!isCurrent(target, false) || readText(element, "AXValue") != receipt.originalValue)
            return false;
        if (access().write(element, "AXSelectedTextRange", receipt.originalSelection) != AXError::success)
            return false;
        return range(element) == receipt.originalSelection;
    }
    return putCaretBack();
}

} // namespace

bool undo(const DirectInputReceipt& receipt)
{
    if (platform::isMainThread())
        return undoOnMain(receipt);
    bool undone = false;
    platform::mainQueue().sync([&] { undone = undoOnMain(receipt); });
    return undone;
}

} // namespace veskaro::DirectTextInput
