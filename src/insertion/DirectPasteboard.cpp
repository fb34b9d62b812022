#include "insertion/DirectPasteboard.h"

namespace veskaro {

DirectPasteboardOwnershipState DirectInputPasteboardAccess::ownershipState(const DirectPasteboardOwnership& ownership)
{
    if (changeCount() != ownership.changeCount)
        return DirectPasteboardOwnershipState::changed;
    auto items = readItems();
    if (!items)
        return DirectPasteboardOwnershipState::unreadable;
    if (changeCount() == ownership.changeCount && *items == ownership.items)
        return DirectPasteboardOwnershipState::owned;
    return DirectPasteboardOwnershipState::changed;
}

std::int64_t DirectInputLivePasteboard::changeCount() { return platform::pasteboard().changeCount(); }

std::optional<std::vector<DirectPasteboardItem>> DirectInputLivePasteboard::readItems()
{
    return platform::pasteboard().readItems();
}

DirectPasteboardWriteResult DirectInputLivePasteboard::replaceItems(
    const std::vector<DirectPasteboardItem>& items, std::int64_t expecting)
{
    using Kind = DirectPasteboardWriteResult::Kind;
    auto& board = platform::pasteboard();
    for (const auto& item : items)
        for (const auto& representation : item.representations)
            if (!board.accepts(representation))
                return { Kind::failedBeforeWrite, {} };
    if (board.changeCount() != expecting)
        return { Kind::changed, {} };
    std::int64_t cleared = board.clearContents();
    if (board.changeCount() != cleared)
        return { Kind::changed, {} };
    bool accepted = items.empty() || board.writeItems(items);
    if (board.changeCount() != cleared)
        return { Kind::changed, {} };
    auto readBack = board.readItems();
    if (!readBack || board.changeCount() != cleared)
        return { Kind::unverifiable, {} };
    DirectPasteboardOwnership ownership { cleared, *readBack };
    if (accepted && *readBack == items)
        return { Kind::written, std::move(ownership) };
    return { Kind::mismatch, std::move(ownership) };
}

} // namespace veskaro
