#pragma once

#include "insertion/DirectPasteboard.h"
#include "platform/Accessibility.h"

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

// The engine's one pending restore and what could not be put back. Main thread only.
namespace DirectTextInput {

const std::shared_ptr<DirectPendingPasteboardRestore>& pendingPasteboardRestore();
// A saved clipboard that could not be put back (the newest), and who to tell when one appears.
const std::optional<DirectUnrestoredClipboard>& unrestoredClipboard();
void setUnrestoredClipboardHandler(std::function<void(const DirectUnrestoredClipboard&)> handler);

void deferPasteboardRestore(std::shared_ptr<DirectPendingPasteboardRestore> restore);
void pollPendingPasteboardRestore(const std::shared_ptr<DirectPendingPasteboardRestore>& restore);
// Rewrites the "clipboard=" field of the restore's line while it is still the latest one.
void updatePendingDiagnostic(
    const std::shared_ptr<DirectPendingPasteboardRestore>& restore, DirectClipboardStatus status);
void dropPendingPasteboardRestore();
// Ends a restore without putting the content back; the content stays available to the user.
void abandonPendingRestore(
    const std::shared_ptr<DirectPendingPasteboardRestore>& restore, DirectClipboardStatus status);
void keepUnrestored(std::vector<DirectPasteboardItem> items, std::optional<std::string> diagnostic);
// Forgets the pending restore, the unrestored clipboard and its handler.
void resetPasteState();

} // namespace DirectTextInput

} // namespace veskaro
