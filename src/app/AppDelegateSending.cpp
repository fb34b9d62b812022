// Sending a finished recording and handling its result; paste-last, undo and the last result.
#include "app/AppDelegate.h"

#include "app/FlattenNewlines.h"
#include "app/Notify.h"
#include "audio/RecordingPolicy.h"
#include "bar/HUD.h"
#include "config/ConfigStore.h"
#include "insertion/CurrentTextInput.h"
#include "insertion/DirectTextInput.h"
#include "lastresult/LastTextWindowController.h"

#include "onboarding/OnboardingWindowController.h"
#include "service/VoiceAPI.h"
#include "vocabulary/UnicodeText.h"
#include "vocabulary/VocabParser.h"
#include <QWidget> // the controller's header needs the complete window type

namespace veskaro {

namespace {

std::string withDiagnostic(const std::string& message, const std::optional<std::string>& diagnostic)
{
    return diagnostic ? message + "\n" + *diagnostic : message;
}

} // namespace

void AppDelegate::stopAndSend()
{
    clearRecordingFeedback();
    updateIcon(RecState::processing);
    std::optional<RecordedAudio> audio = recorder.stop();
    if (!audio || audio->duration < RecordingPolicy::minimumDuration || audio->data.empty()) {
        latest.report("音声を確認できませんでした", "録音された音声が短すぎるか、録音データを取得できませんでした。");
        updateIcon(RecState::idle);
        HUD::shared().show("⚠️ うまく聞き取れませんでした（もう一度お試しください）",
            HUD::warnColor(), 3.0);
        handleRecordKey(PTTEvent::processingFinished());
        return;
    }
    playSound("Pop");
    latest.report("音声を処理しています");
    HUD::shared().show("✍️ 文章に整えています…（そのままお待ちください）", HUD::accent());

    std::string mode = ConfigStore::mode();
    std::vector<VocabEntry> vocab = VocabParser::parse(ConfigStore::vocabText());
    auto self = weak();
    if (!RecordingPolicy::accepts(audio->data.size())) {
        platform::mainQueue().async([self] {
            if (auto strong = self.lock())
                strong->failSending(
                    "録音データが大きすぎるため、送信できませんでした。短く区切って話してください。", std::nullopt);
        });
        return;
    }
    VoiceAPI::dictate(std::move(*audio), mode, vocab, [self, mode](DictationResult result) {
        platform::mainQueue().async([self, mode, result = std::move(result)] {
            auto strong = self.lock();
            if (!strong)
                return;
            if (const VoiceError* error = std::get_if<VoiceError>(&result)) {
                strong->failSending(error->message, error->diagnostic);
                return;
            }
            strong->handleDictateSuccess(std::get<std::string>(result), mode, [self] {
                if (auto again = self.lock())
                    again->handleRecordKey(PTTEvent::processingFinished());
            });
        });
    });
}

void AppDelegate::failSending(const std::string& message, const std::optional<std::string>& diagnostic)
{
    latest.report("文章を作成できませんでした", withDiagnostic(message, diagnostic));
    updateIcon(RecState::idle);
    playSound("Basso");
    HUD::shared().show("⚠️ " + message, HUD::errorColor(), 4.0);
    notify("VESKARO Voice", message);
    handleRecordKey(PTTEvent::processingFinished());
}

void AppDelegate::handleDictateSuccess(
    const std::string& text, const std::string& mode, std::function<void()> completion)
{
    std::string normalized = mode == "plain" || mode == "chat" ? flattenNewlines(text)
                                                               : std::string(unicode::trimWhitespaceAndNewlines(text));
    latest.latestText = normalized;
    latest.latestTextMode = mode;
    latest.lastResultText = normalized;
    latest.retryEnabled = false;
    latest.forgetInsertion();
    refreshMenu();

    if (normalized.empty()) {
        latest.report("声を聞き取れませんでした", "音声処理は完了しましたが、文章が空でした。");
        HUD::shared().show("声を聞き取れませんでした", HUD::warnColor(), 3.0);
        updateIcon(RecState::idle);
        completion();
        return;
    }
    if (OnboardingWindowController::shared().isTakingPractice()) {
        OnboardingWindowController::shared().receivePractice(normalized);
        latest.report("入力しました（はじめかたの練習）");
        updateIcon(RecState::success);
        HUD::shared().showDone(1.2);
        scheduleIconReset();
        completion();
        return;
    }
    insertText(normalized, std::move(completion));
}

void AppDelegate::insertText(const std::string& text, std::function<void()> completion)
{
    isInserting = true;
    latest.report("文章を入力しています");
    latest.retryEnabled = false;
    latest.forgetInsertion();
    updateIcon(RecState::processing);
    HUD::shared().show("文章を整えています", HUD::accent());
    CurrentTextInput::insert(
        text,
        [self = weak(), insertion = ++insertionCount, text, completion = std::move(completion)](
            DirectInputOutcome outcome) {
            if (auto strong = self.lock())
                strong->handleInsertionOutcome(outcome, insertion, text);
            completion();
        },
        lineBreaksForMode(latest.latestTextMode));
}

void AppDelegate::handleInsertionOutcome(const DirectInputOutcome& outcome, unsigned insertion, const std::string& text)
{
    isInserting = false;
    // A clipboard restore this insertion put off may fail later, under another result: remember whose
    // it is.
    const auto& pending = DirectTextInput::pendingPasteboardRestore();
    if (pending && pending != putOffRestore.lock()) {
        putOffRestore = pending;
        putOffRestoreOwner = { insertion, text, {} };
    }
    const std::optional<std::string>& diagnostic = CurrentTextInput::lastOperationDiagnostic();
    using Kind = DirectInputOutcome::Kind;
    switch (outcome.kind) {
    case Kind::inserted:
        latest.report("入力しました", diagnostic);
        latest.lastInsertionReceipt = outcome.receipt;
        latest.lastInsertedAt = outcome.receipt ? std::optional<double>(platform::uptime()) : std::nullopt;
        updateIcon(RecState::success);
        scheduleIconReset();
        HUD::shared().showDone(1.2);
        break;
    case Kind::blocked:
        latest.report("文章を入力できませんでした", withDiagnostic(outcome.message, diagnostic));
        latest.retryEnabled = true;
        updateIcon(RecState::idle);
        HUD::shared().show(outcome.message, HUD::warnColor(), 4.0);
        break;
    case Kind::uncertain:
        latest.report("入力結果を確認できませんでした", withDiagnostic(outcome.message, diagnostic));
        latest.retryEnabled = false;
        updateIcon(RecState::idle);
        HUD::shared().show(outcome.message + "（「使い方」の「直前の結果」で確認できます）", HUD::warnColor(), 5.0);
        break;
    case Kind::sentWithoutReadback:
        latest.report("入力キーを送りました（反映は未確認）",
            withDiagnostic("入力欄から文章を読み戻せないため、反映は未確認です。", diagnostic));
        updateIcon(RecState::idle);
        HUD::shared().show("入力キーを送りました。入力欄を確認してください。", HUD::warnColor(), 3.0);
        break;
    }
    latest.shownInsertion = insertion;
    refreshMenu();
}

void AppDelegate::clipboardLostLate(const std::string& line)
{
    LatestResult::LostClipboard lost = putOffRestoreOwner;
    lost.line = line;
    latest.lostClipboard = std::move(lost);
}

void AppDelegate::scheduleIconReset()
{
    platform::mainQueue().asyncAfter(iconResetDelay, [self = weak()] {
        auto strong = self.lock();
        if (strong && strong->ptt.state == PTTState::idle() && !strong->isInserting)
            strong->updateIcon(RecState::idle);
    });
}

void AppDelegate::pasteLatestText()
{
    if (isInserting || ptt.state != PTTState::idle())
        return;
    if (latest.latestText && !latest.latestText->empty()) {
        insertText(*latest.latestText, [] {});
        return;
    }
    HUD::shared().show("貼り付けられる文章がまだありません", HUD::warnColor(), 2.5);
}

void AppDelegate::handleUndoHotKeyPressed()
{
    bool possible = !isInserting && ptt.state == PTTState::idle() && latest.canUndo(platform::uptime(), undoWindow);
    if (!possible) {
        HUD::shared().show("直前の入力を確認できません。入力先の取り消し操作を使ってください。", HUD::warnColor(), 2.5);
        return;
    }
    if (undoRetryItem)
        undoRetryItem->cancel();
    attemptUndo(*latest.lastInsertedAt, undoFocusRetries);
}

// While the undo key is held, X lends the keyboard to our grab and toolkits take the focus from their
// field, so the field is not current at the press. The same receipt is tried again for a short while;
// the receipt's own checks make a late attempt safe, but no attempt is made after the undo window.
void AppDelegate::attemptUndo(double insertedAt, int retriesLeft)
{
    undoRetryItem.reset();
    if (isInserting || ptt.state != PTTState::idle() || !latest.lastInsertionReceipt
        || latest.lastInsertedAt != insertedAt)
        return;
    if (DirectTextInput::undo(*latest.lastInsertionReceipt)) {
        latest.forgetInsertion();
        playSound("Pop");
        HUD::shared().show("取り消しました", HUD::warnColor(), 1.5);
        return;
    }
    if (retriesLeft > 0 && platform::uptime() + undoFocusRetryInterval - insertedAt < undoWindow) {
        undoRetryItem
            = platform::mainQueue().asyncAfter(undoFocusRetryInterval, [self = weak(), insertedAt, retriesLeft] {
                  if (auto controller = self.lock())
                      controller->attemptUndo(insertedAt, retriesLeft - 1);
              });
        return;
    }
    HUD::shared().show("入力先かカーソル位置が変わったため、取り消しを止めました", HUD::warnColor(), 3.0);
}

void AppDelegate::showLatestText()
{
    LastTextWindowController::shared().show(
        latest.lastResultText, latest.retryEnabled, latest.lastResultStatus, latest.detail());
}

} // namespace veskaro
