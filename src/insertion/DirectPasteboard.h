#pragma once

#include "platform/Pasteboard.h"

#include <cstdint>
#include <optional>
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
