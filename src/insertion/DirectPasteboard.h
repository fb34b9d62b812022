#pragma once

#include "platform/Pasteboard.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace veskaro {

using DirectPasteboardRepresentation = platform::PasteboardRepresentation;
using DirectPasteboardItem = platform::PasteboardItem;

// What the clipboard held when the engine last read or wrote it.
struct DirectPasteboardOwnership {
    std::int64_t changeCount = 0;
    std::vector<DirectPasteboardItem> items;
};

struct DirectPasteboardWriteResult {
    enum class Kind {
        written, // with ownership: the change count after clearing and the content read back
        mismatch, // with ownership: written, but refused or read back different
        changed, // someone else moved the change count before, during or after the write
        failedBeforeWrite, // an item was refused while being prepared; nothing was touched
        unverifiable, // the content could not be read back, or changed while being read
    };
    Kind kind = Kind::failedBeforeWrite;
    DirectPasteboardOwnership ownership;
};

enum class DirectPasteboardOwnershipState {
    owned,
    changed,
    unreadable,
};

// What the paste path did with the clipboard, as the "clipboard=" field of the diagnostic line says.
enum class DirectClipboardStatus {
    unused, // the paste path did not run
    holdingText, // the text is on the clipboard; the paste is under way
    writeFailed, // the write read back wrong
    failedBeforeWrite, // the clipboard item was refused while being prepared
    notSaved, // the clipboard was not readable in full, or changed while being saved
    otherChangeKept, // someone else changed the clipboard; their content stays
    previousRestorePending, // refused because an earlier restore is still pending
    restored, // put back when the operation finished
    restorePending, // put back later, once the paste shows in the field
    restoreFailedHeld, // putting back failed; the saved content is held
    restoredLater, // put back later (patched into the line afterwards)
    laterRestoreFailed, // putting back later failed (patched in afterwards)
};

std::string_view clipboardStatusWord(DirectClipboardStatus status);

class DirectInputPasteboardAccess {
public:
    virtual ~DirectInputPasteboardAccess() = default;
    virtual std::int64_t changeCount() = 0;
    // The full content, or nothing when any part of it cannot be read.
    virtual std::optional<std::vector<DirectPasteboardItem>> readItems() = 0;
    // A write that touches the clipboard only while its change count is `expecting`.
    virtual DirectPasteboardWriteResult replaceItems(
        const std::vector<DirectPasteboardItem>& items, std::int64_t expecting)
        = 0;

    DirectPasteboardOwnershipState ownershipState(const DirectPasteboardOwnership& ownership);
};

class DirectInputLivePasteboard final : public DirectInputPasteboardAccess {
public:
    std::int64_t changeCount() override;
    std::optional<std::vector<DirectPasteboardItem>> readItems() override;
    DirectPasteboardWriteResult replaceItems(
        const std::vector<DirectPasteboardItem>& items, std::int64_t expecting) override;
};

} // namespace veskaro
