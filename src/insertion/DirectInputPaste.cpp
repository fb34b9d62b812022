#include "insertion/DirectInputOperation.h"

#include "insertion/DirectUtf16.h"
#include "platform/Dispatch.h"

namespace veskaro {

using Outcome = DirectInputOutcome;
using WriteKind = DirectPasteboardWriteResult::Kind;

namespace {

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
            clipboardStatus_ = "前の復元を保留中";
            return finish(Outcome::blocked(
                "前の貼り付けの反映とクリップボード復元を確認中です。コピーを行うと次の入力を再開できます。"));
        }
        DirectTextInput::abandonPendingRestore(pending, "別変更を保持");
    }

    auto& keyboard = platform::keyboardEvents();
    auto down = keyboard.create({ platform::vKeyCode, true, platform::commandFlag, 0, {} });
    auto up = keyboard.create({ platform::vKeyCode, false, platform::commandFlag, 0, {} });
    if (payload_.empty() || !down || !up)
        return finish(Outcome::blocked("貼り付けの入力キーを準備できませんでした。"));

    std::int64_t count = board.changeCount();
    auto saved = board.readItems();
    if (!saved || board.changeCount() != count) {
        clipboardStatus_ = "保存不可/変更検出";
        return finish(Outcome::blocked("元のクリップボードを完全に保存できないため、入力を止めました。"));
    }
    clipboardSnapshot_ = DirectPasteboardOwnership { count, *saved };

    if (!DirectTextInput::isCurrent(target_, true) || !baselineValueUnchanged())
        return finish(Outcome::blocked(direct_messages::targetMoved));

    auto result = board.replaceItems(plainTextItem(payload_), count);
    switch (result.kind) {
    case WriteKind::written: {
        clipboardOwnership_ = result.ownership;
        clipboardStatus_ = "一時保存中";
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
        clipboardStatus_ = "書込失敗";
        return finish(Outcome::blocked("クリップボードへの書き込みに失敗しました。"));
    case WriteKind::changed:
        clipboardStatus_ = "別変更を保持";
        return finish(Outcome::blocked("クリップボードが変わったため、入力を止めました。"));
    case WriteKind::failedBeforeWrite:
        clipboardStatus_ = "書込前に失敗";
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
    clipboardStatus_ = restoreFailed ? "復元失敗保留" : "復元保留";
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
        clipboardStatus_ = "別変更を保持";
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
        clipboardStatus_ = "復元済";
        return outcome;
    case WriteKind::changed:
        clipboardStatus_ = "別変更を保持";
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
