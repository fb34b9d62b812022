#include "insertion/DirectInputPaste.h"

#include "insertion/DirectInputOperation.h"
#include "insertion/DirectUtf16.h"
#include "platform/Dispatch.h"

#include <regex>

namespace veskaro {

using Outcome = DirectInputOutcome;
using WriteKind = DirectPasteboardWriteResult::Kind;

namespace {

struct PasteState {
    std::shared_ptr<DirectPendingPasteboardRestore> pendingRestore;
    std::optional<DirectUnrestoredClipboard> unrestored;
    std::function<void(const DirectUnrestoredClipboard&)> unrestoredHandler;
};

PasteState& pasteState()
{
    static PasteState paste;
    return paste;
}

void schedulePoll(const std::shared_ptr<DirectPendingPasteboardRestore>& restore)
{
    platform::mainQueue().asyncAfter(
        pendingRestorePollInterval, [restore] { DirectTextInput::pollPendingPasteboardRestore(restore); });
}

void writeBack(const std::shared_ptr<DirectPendingPasteboardRestore>& restore, bool lastChance)
{
    using Kind = DirectPasteboardWriteResult::Kind;
    auto& board = *restore->pasteboard;
    auto result = board.replaceItems(restore->originalItems, restore->ownership.changeCount);
    switch (result.kind) {
    case Kind::written:
        DirectTextInput::updatePendingDiagnostic(restore, DirectClipboardStatus::restoredLater);
        DirectTextInput::dropPendingPasteboardRestore();
        return;
    case Kind::changed:
        DirectTextInput::abandonPendingRestore(restore, DirectClipboardStatus::otherChangeKept);
        return;
    case Kind::mismatch:
        restore->ownership = result.ownership;
        break;
    case Kind::unverifiable:
        restore->ownership = { board.changeCount(), {} };
        break;
    case Kind::failedBeforeWrite:
        break;
    }
    restore->restoreFailed = true;
    if (lastChance) {
        DirectTextInput::abandonPendingRestore(restore, DirectClipboardStatus::laterRestoreFailed);
        return;
    }
    DirectTextInput::updatePendingDiagnostic(restore, DirectClipboardStatus::laterRestoreFailed);
    schedulePoll(restore);
}

constexpr double pasteReadbackInterval = 0.03;
constexpr double pasteVerificationWindow = 2.0;

std::vector<DirectPasteboardItem> plainTextItem(const std::u16string& text)
{
    std::string bytes = utf16::toUtf8(text);
    return { DirectPasteboardItem { { { platform::pasteboardTypeString, { bytes.begin(), bytes.end() } } } } };
}

} // namespace

void DirectInputOperation::startPaste()
{
    payload_ = DirectTextInput::prepareText(text_, lineBreaks_);
    const DirectInputTarget& base = *baseline_;
    if (!base.selection || !base.value || !DirectTextInput::replacement(*base.value, *base.selection, payload_))
        return finish(Outcome::blocked("入力欄の本文とカーソル位置を確認できないため、自動貼り付けを止めました。"));

    auto& board = DirectTextInput::pasteboard();
    if (auto pending = DirectTextInput::pendingPasteboardRestore()) {
        bool holds = pending->restoreFailed
            ? board.changeCount() == pending->ownership.changeCount
            : board.ownershipState(pending->ownership) != DirectPasteboardOwnershipState::changed;
        if (holds) {
            clipboardStatus_ = DirectClipboardStatus::previousRestorePending;
            return finish(Outcome::blocked(
                "前の貼り付けの反映とクリップボード復元を確認中です。コピーを行うと次の入力を再開できます。"));
        }
        DirectTextInput::abandonPendingRestore(pending, DirectClipboardStatus::otherChangeKept);
    }

    auto& keyboard = platform::keyboardEvents();
    auto down = keyboard.create({ platform::vKeyCode, true, platform::commandFlag, 0, {} });
    auto up = keyboard.create({ platform::vKeyCode, false, platform::commandFlag, 0, {} });
    if (payload_.empty() || !down || !up)
        return finish(Outcome::blocked("貼り付けの入力キーを準備できませんでした。"));

    std::int64_t count = board.changeCount();
    auto saved = board.readItems();
    if (!saved || board.changeCount() != count) {
        clipboardStatus_ = DirectClipboardStatus::notSaved;
        return finish(Outcome::blocked("元のクリップボードを完全に保存できないため、入力を止めました。"));
    }
    clipboardSnapshot_ = DirectPasteboardOwnership { count, *saved };

    if (!DirectTextInput::isCurrent(target_, true) || !baselineValueUnchanged())
        return finish(Outcome::blocked(direct_messages::targetMoved));

    auto result = board.replaceItems(plainTextItem(payload_), count);
    switch (result.kind) {
    case WriteKind::written: {
        clipboardOwnership_ = result.ownership;
        clipboardStatus_ = DirectClipboardStatus::holdingText;
        if (DirectTextInput::isCurrent(target_, true) && baselineValueUnchanged() && target_.element) {
            DirectInputKeyboardChunk chunk { payload_, *down, *up, result.ownership };
            if (DirectTextInput::access().post(chunk, target_.pid, target_.element, base.selection)) {
                inputPath_ = "Cmd+V(session)";
                sentChunks_ = 1;
                verificationDeadline_ = platform::uptime() + pasteVerificationWindow;
                return after(pasteReadbackInterval, &DirectInputOperation::verifyPaste);
            }
        }
        return finish(Outcome::blocked("貼り付け直前に入力先・権限・クリップボードが変わったため、入力を止めました。"));
    }
    case WriteKind::mismatch:
        clipboardOwnership_ = result.ownership;
        clipboardStatus_ = DirectClipboardStatus::writeFailed;
        return finish(Outcome::blocked("クリップボードへの書き込みに失敗しました。"));
    case WriteKind::changed:
        clipboardStatus_ = DirectClipboardStatus::otherChangeKept;
        return finish(Outcome::blocked("クリップボードが変わったため、入力を止めました。"));
    case WriteKind::failedBeforeWrite:
        clipboardStatus_ = DirectClipboardStatus::failedBeforeWrite;
        return finish(Outcome::blocked("クリップボードへ文章を準備できませんでした。"));
    case WriteKind::unverifiable:
        if (!holdClipboard(*saved, { board.changeCount(), {} }, true))
            DirectTextInput::keepUnrestored(*saved, std::nullopt);
        clipboardSnapshot_.reset();
        return finish(Outcome::uncertain("クリップボードへの書き込み結果を確認できません。入力キーは送っていません。"));
    }
}

void DirectInputOperation::verifyPaste()
{
    if (completed_)
        return;
    bool current = DirectTextInput::isCurrent(target_, false);
    const DirectInputTarget& base = *baseline_;
    auto value = DirectTextInput::readText(target_.element, "AXValue");
    auto selection = DirectTextInput::range(target_.element);
    bool confirmed = value && base.value && base.selection
        && DirectTextInput::insertionContentRest(*value, *base.value, *base.selection, payload_)
        && (*value != *base.value
            || (selection && selection->length == 0
                && selection->location == base.selection->location + utf16::length(payload_)));
    pasteConfirmed_ = confirmed;
    observedValueLength_ = value ? std::optional(utf16::length(*value)) : std::nullopt;
    observedSelection_ = selection;
    observedExpectedMatch_ = confirmed;
    if (confirmed) {
        if (current)
            return finish(Outcome::inserted(std::nullopt));
        return finish(Outcome::uncertain("貼り付け後に入力先が変わりました。入力した文章をご確認ください。"));
    }
    if (platform::uptime() < verificationDeadline_)
        return after(pasteReadbackInterval, &DirectInputOperation::verifyPaste);
    if (current)
        return finish(Outcome::uncertain("貼り付けキーは送信しましたが、反映を確認できません。元のクリップボード復元は"
                                         "反映確認まで保留しています。"));
    finish(Outcome::uncertain("貼り付け後に入力先が変わり、結果を確認できません。文章を確認してください。"));
}

namespace DirectTextInput {

const std::shared_ptr<DirectPendingPasteboardRestore>& pendingPasteboardRestore()
{
    return pasteState().pendingRestore;
}

void resetPasteState() { pasteState() = PasteState {}; }

const std::optional<DirectUnrestoredClipboard>& unrestoredClipboard() { return pasteState().unrestored; }

void setUnrestoredClipboardHandler(std::function<void(const DirectUnrestoredClipboard&)> handler)
{
    pasteState().unrestoredHandler = std::move(handler);
}

void keepUnrestored(std::vector<DirectPasteboardItem> items, std::optional<std::string> diagnostic)
{
    DirectUnrestoredClipboard kept { std::move(items), std::nullopt, std::move(diagnostic) };
    for (const auto& item : kept.items)
        for (const auto& representation : item.representations)
            if (!kept.plainText && representation.type == platform::pasteboardTypeString)
                kept.plainText = std::string(representation.data.begin(), representation.data.end());
    pasteState().unrestored = kept;
    if (pasteState().unrestoredHandler)
        pasteState().unrestoredHandler(kept);
}

void deferPasteboardRestore(std::shared_ptr<DirectPendingPasteboardRestore> restore)
{
    // Only one restore can be pending; an older one's content must not vanish with it.
    if (pasteState().pendingRestore && pasteState().pendingRestore != restore)
        keepUnrestored(pasteState().pendingRestore->originalItems, pasteState().pendingRestore->diagnostic);
    pasteState().pendingRestore = restore;
    schedulePoll(restore);
}

void dropPendingPasteboardRestore() { pasteState().pendingRestore.reset(); }

void abandonPendingRestore(const std::shared_ptr<DirectPendingPasteboardRestore>& restore, DirectClipboardStatus status)
{
    updatePendingDiagnostic(restore, status);
    keepUnrestored(restore->originalItems, restore->diagnostic);
    if (pasteState().pendingRestore == restore)
        dropPendingPasteboardRestore();
}

void updatePendingDiagnostic(
    const std::shared_ptr<DirectPendingPasteboardRestore>& restore, DirectClipboardStatus status)
{
    const auto& line = lastOperationDiagnostic();
    if (!restore->diagnostic || !line || *line != *restore->diagnostic)
        return;
    static const std::regex field("clipboard=[^ /]+");
    std::string patched = std::regex_replace(*line, field, "clipboard=" + std::string(clipboardStatusWord(status)));
    restore->diagnostic = patched;
    setLastOperationDiagnostic(std::move(patched));
}

void pollPendingPasteboardRestore(const std::shared_ptr<DirectPendingPasteboardRestore>& restore)
{
    if (pasteState().pendingRestore != restore)
        return;
    auto& board = *restore->pasteboard;
    bool lastChance = platform::uptime() - restore->heldSince >= pendingRestoreLimit;
    if (restore->restoreFailed) {
        if (board.changeCount() != restore->ownership.changeCount)
            DirectTextInput::abandonPendingRestore(restore, DirectClipboardStatus::otherChangeKept);
        else
            writeBack(restore, lastChance);
        return;
    }
    switch (board.ownershipState(restore->ownership)) {
    case DirectPasteboardOwnershipState::changed:
        DirectTextInput::abandonPendingRestore(restore, DirectClipboardStatus::otherChangeKept);
        return;
    case DirectPasteboardOwnershipState::unreadable:
        if (lastChance)
            DirectTextInput::abandonPendingRestore(restore, DirectClipboardStatus::laterRestoreFailed);
        else
            schedulePoll(restore);
        return;
    case DirectPasteboardOwnershipState::owned:
        break;
    }
    auto value = readText(restore->element, "AXValue");
    auto selection = range(restore->element);
    std::u16string payload = restore->payload;
    bool shows = value && insertionContentRest(*value, restore->originalValue, restore->selection, payload)
        && (*value != restore->originalValue
            || (selection && selection->length == 0
                && selection->location == restore->selection.location + utf16::length(payload)));
    // Past the limit the paste key is long gone: the user's clipboard matters more than a late paste.
    if (!shows && !lastChance) {
        schedulePoll(restore);
        return;
    }
    writeBack(restore, lastChance);
}

} // namespace DirectTextInput

bool DirectInputOperation::holdClipboard(
    std::vector<DirectPasteboardItem> originalItems, DirectPasteboardOwnership ownership, bool restoreFailed)
{
    if (!target_.element || !baseline_ || !baseline_->value || !baseline_->selection)
        return false;
    auto restore = std::make_shared<DirectPendingPasteboardRestore>();
    restore->pasteboard = DirectTextInput::sharedPasteboard();
    restore->originalItems = std::move(originalItems);
    restore->ownership = std::move(ownership);
    restore->element = target_.element;
    restore->originalValue = *baseline_->value;
    restore->selection = *baseline_->selection;
    restore->payload = payload_;
    restore->restoreFailed = restoreFailed;
    restore->heldSince = platform::uptime();
    clipboardStatus_ = restoreFailed ? DirectClipboardStatus::restoreFailedHeld : DirectClipboardStatus::restorePending;
    deferredCleanup_ = restore;
    DirectTextInput::deferPasteboardRestore(restore);
    return true;
}

DirectInputOutcome DirectInputOperation::settleClipboard(DirectInputOutcome outcome)
{
    if (!clipboardSnapshot_ || !clipboardOwnership_)
        return outcome;
    DirectPasteboardOwnership snapshot = std::move(*clipboardSnapshot_);
    DirectPasteboardOwnership ownership = std::move(*clipboardOwnership_);
    clipboardSnapshot_.reset();
    clipboardOwnership_.reset();

    auto& board = DirectTextInput::pasteboard();
    auto state = board.ownershipState(ownership);
    if (state == DirectPasteboardOwnershipState::changed) {
        clipboardStatus_ = DirectClipboardStatus::otherChangeKept;
        DirectTextInput::keepUnrestored(std::move(snapshot.items), std::nullopt);
        return outcome;
    }
    if (sentChunks_ > 0 && !pasteConfirmed_ && holdClipboard(snapshot.items, ownership, false))
        return outcome;
    if (state == DirectPasteboardOwnershipState::unreadable) {
        if (!holdClipboard(snapshot.items, ownership, false))
            DirectTextInput::keepUnrestored(snapshot.items, std::nullopt);
        return Outcome::uncertain("元のクリップボードの所有状態を確認できず、復元を完了できませんでした。");
    }
    auto result = board.replaceItems(snapshot.items, ownership.changeCount);
    switch (result.kind) {
    case WriteKind::written:
        clipboardStatus_ = DirectClipboardStatus::restored;
        return outcome;
    case WriteKind::changed:
        clipboardStatus_ = DirectClipboardStatus::otherChangeKept;
        DirectTextInput::keepUnrestored(std::move(snapshot.items), std::nullopt);
        return outcome;
    case WriteKind::mismatch:
        if (!holdClipboard(snapshot.items, result.ownership, true))
            DirectTextInput::keepUnrestored(snapshot.items, std::nullopt);
        break;
    case WriteKind::failedBeforeWrite:
    case WriteKind::unverifiable:
        if (!holdClipboard(snapshot.items, { board.changeCount(), snapshot.items }, true))
            DirectTextInput::keepUnrestored(snapshot.items, std::nullopt);
        break;
    }
    return Outcome::uncertain("元のクリップボードを復元できませんでした。入力欄とクリップボードをご確認ください。");
}

} // namespace veskaro
