#pragma once

#include "insertion/DirectInputAccess.h"
#include "insertion/DirectInputTypes.h"
#include "insertion/DirectPasteboard.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veskaro {

// A clipboard restore that was put off until the paste shows in the field.
struct DirectPendingPasteboardRestore {
    std::shared_ptr<DirectInputPasteboardAccess> pasteboard;
    std::vector<DirectPasteboardItem> originalItems;
    DirectPasteboardOwnership ownership;
    platform::AXUIElement element;
    std::u16string originalValue;
    platform::AXRange selection;
    std::u16string payload;
    std::optional<std::string> diagnostic;
    bool restoreFailed = false;
    double heldSince = 0; // uptime; the restore gives up `pendingRestoreLimit` later
};

// A saved clipboard that could not be put back: kept so that the user can still get at it.
struct DirectUnrestoredClipboard {
    std::vector<DirectPasteboardItem> items;
    std::optional<std::string> plainText; // the item's plain-text representation, when it has one
    std::optional<std::string> diagnostic;
};

// How long a put-off restore waits for the paste to show (and retries a failed write) before it
// writes back once more regardless and then gives up.
inline constexpr double pendingRestoreLimit = 10.0;
inline constexpr double pendingRestorePollInterval = 0.25;

// The insertion engine. Main thread only; entry points called elsewhere hop to the main queue.
namespace DirectTextInput {

DirectInputAccess& access();
DirectInputPasteboardAccess& pasteboard();
std::shared_ptr<DirectInputPasteboardAccess> sharedPasteboard();
// Replaces the live access and pasteboard (tests); nullptr goes back to the live ones on next use.
void setAccess(std::shared_ptr<DirectInputAccess> access);
void setPasteboard(std::shared_ptr<DirectInputPasteboardAccess> pasteboard);
// Forgets every static: diagnostics, the pending restore, the unrestored clipboard, the access.
void resetState();

// Why the latest capture or currency test failed; empty when it did not (or left no reason).
const std::string& lastCaptureFailure();
const std::optional<std::string>& lastOperationDiagnostic();
const std::shared_ptr<DirectPendingPasteboardRestore>& pendingPasteboardRestore();

std::optional<DirectInputTarget> captureTarget();
bool isCurrent(const DirectInputTarget& target, bool checkSelection = true);
std::optional<platform::AXRange> range(const platform::AXUIElement& element);
// The attribute as UTF-16 text; nothing when it cannot be read or is not text.
std::optional<std::u16string> readText(const platform::AXUIElement& element, const std::string& attribute);

// One insertion operation into a captured target; completes once on the main thread, after
// lastOperationDiagnostic() holds its line.
void insert(std::string text, DirectInputTarget target, std::function<void(DirectInputOutcome)> completion,
    DirectLineBreaks lineBreaks = DirectLineBreaks::replace);

// The key-event and paste form of a text (UTF-16).
std::u16string prepareText(const std::u16string& text, DirectLineBreaks lineBreaks = DirectLineBreaks::replace);

// Text arithmetic on UTF-16 units; a range is usable only inside the text and on character
// boundaries.
std::optional<std::u16string> replacement(
    const std::u16string& value, platform::AXRange range, const std::u16string& text);
std::optional<std::u16string> substring(const std::u16string& value, platform::AXRange range);
std::optional<std::u16string> insertionContentRest(const std::u16string& value, const std::u16string& original,
    platform::AXRange selection, const std::u16string& text);

std::optional<DirectInputReceipt> receipt(const DirectInputTarget& before, const std::u16string& payload,
    const std::u16string& value, std::optional<platform::AXRange> selection);
bool undo(const DirectInputReceipt& receipt);

// A saved clipboard that could not be put back (the newest), and who to tell when one appears.
const std::optional<DirectUnrestoredClipboard>& unrestoredClipboard();
void setUnrestoredClipboardHandler(std::function<void(const DirectUnrestoredClipboard&)> handler);

// Restore bookkeeping shared with the operation.
void deferPasteboardRestore(std::shared_ptr<DirectPendingPasteboardRestore> restore);
void pollPendingPasteboardRestore(const std::shared_ptr<DirectPendingPasteboardRestore>& restore);
void updatePendingDiagnostic(const std::shared_ptr<DirectPendingPasteboardRestore>& restore, const std::string& status);
void dropPendingPasteboardRestore();
// Ends a restore without putting the content back; the content stays available to the user.
void abandonPendingRestore(const std::shared_ptr<DirectPendingPasteboardRestore>& restore, const std::string& status);
void keepUnrestored(std::vector<DirectPasteboardItem> items, std::optional<std::string> diagnostic);
void setLastOperationDiagnostic(std::optional<std::string> line);

} // namespace DirectTextInput

} // namespace veskaro
