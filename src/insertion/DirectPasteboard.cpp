#include "insertion/DirectPasteboard.h"

namespace veskaro {

std::string_view clipboardStatusWord(DirectClipboardStatus status)
{
    using Status = DirectClipboardStatus;
    switch (status) {
    case Status::unused:
        return "未使用";
    case Status::holdingText:
        return "一時保存中";
    case Status::writeFailed:
        return "書込失敗";
    case Status::failedBeforeWrite:
        return "書込前に失敗";
    case Status::notSaved:
        return "保存不可/変更検出";
    case Status::otherChangeKept:
        return "別変更を保持";
    case Status::previousRestorePending:
        return "前の復元を保留中";
    case Status::restored:
        return "復元済";
    case Status::restorePending:
        return "復元保留";
    case Status::restoreFailedHeld:
        return "復元失敗保留";
    case Status::restoredLater:
        return "遅延復元済";
    case Status::laterRestoreFailed:
        return "遅延復元失敗";
    }
    return {};
}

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
