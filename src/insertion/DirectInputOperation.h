#pragma once

#include "insertion/DirectTextInput.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veskaro {

// One insertion into one captured field, from the baseline snapshot to the read-back. Private to the
// engine; kept alive by the delayed work it schedules.
class DirectInputOperation : public std::enable_shared_from_this<DirectInputOperation> {
public:
    DirectInputOperation(std::u16string text, DirectInputTarget target,
        std::function<void(DirectInputOutcome)> completion, DirectLineBreaks lineBreaks);

    void start();

    std::optional<std::u16string> reflectedRest(const std::u16string& text, const std::optional<std::u16string>& value,
        std::optional<platform::AXRange> selection) const;
    bool baselineValueUnchanged() const;
    static std::string describeRange(std::optional<platform::AXRange> range);

private:
    void startAccessibility();
    void startKeyEvents();
    void sendNext();
    bool halfTyped(const std::optional<std::u16string>& value, std::optional<platform::AXRange> selection) const;
    void beginVerification();
    void verify();
    void finish(DirectInputOutcome outcome);
    std::string diagnosticLine(const DirectInputOutcome& outcome) const;
    void after(double seconds, void (DirectInputOperation::*step)());

    // Paste path and clipboard restore.
    void startPaste();
    void verifyPaste();
    bool holdClipboard(
        std::vector<DirectPasteboardItem> originalItems, DirectPasteboardOwnership ownership, bool restoreFailed);
    DirectInputOutcome settleClipboard(DirectInputOutcome outcome);

    std::u16string text_;
    DirectInputTarget target_;
    std::function<void(DirectInputOutcome)> completion_;
    DirectLineBreaks lineBreaks_;
    std::optional<DirectInputTarget> baseline_;
    std::u16string payload_;
    std::vector<DirectInputKeyboardChunk> events_;
    int sentChunks_ = 0;
    std::u16string sentPrefix_;
    std::u16string previousPrefix_;
    double chunkVerificationDeadline_ = 0;
    bool appliedAX_ = false;
    bool completed_ = false;
    double verificationDeadline_ = 0;
    std::string inputPath_ = "未開始";
    std::optional<bool> axSelectedTextSettable_;
    std::optional<platform::AXError> axSetterResponse_;
    std::optional<DirectPasteboardOwnership> clipboardSnapshot_;
    std::optional<DirectPasteboardOwnership> clipboardOwnership_;
    DirectClipboardStatus clipboardStatus_ = DirectClipboardStatus::unused;
    std::optional<std::int64_t> observedValueLength_;
    std::optional<platform::AXRange> observedSelection_;
    std::optional<bool> observedExpectedMatch_;
    std::optional<std::u16string> lockedRest_;
    bool pasteConfirmed_ = false;
    std::shared_ptr<DirectPendingPasteboardRestore> deferredCleanup_;
};

namespace direct_messages {
inline constexpr const char* noText = "入力する文章がありません。";
inline constexpr const char* targetMoved = "入力先が変わったため、入力を止めました。";
} // namespace direct_messages

} // namespace veskaro
