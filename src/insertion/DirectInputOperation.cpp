#include "insertion/DirectInputOperation.h"

#include "insertion/DirectUtf16.h"
#include "platform/Dispatch.h"

namespace veskaro {

using platform::AXError;
using platform::AXRange;
using Outcome = DirectInputOutcome;

namespace {

constexpr double chunkStepDelay = 0.008;
constexpr double reflectionCheckDelay = 0.015;
constexpr double chunkReflectionWindow = 0.45;
constexpr double firstReadbackDelay = 0.04;
constexpr double readbackInterval = 0.05;
constexpr double verificationWindow = 0.65;

const char* const unconvertible = "この文章の文字を安全な入力イベントに変換できませんでした。";

std::string presence(bool known, bool present)
{
    if (!known)
        return "未取得";
    return present ? "可" : "不可";
}

std::string outcomeWord(const Outcome& outcome)
{
    switch (outcome.kind) {
    case Outcome::Kind::inserted:
        return outcome.receipt ? "inserted(receipt)" : "inserted(nil)";
    case Outcome::Kind::blocked:
        return "blocked";
    case Outcome::Kind::uncertain:
        return "uncertain";
    case Outcome::Kind::sentWithoutReadback:
        return "sentWithoutReadback";
    }
    return {};
}

} // namespace

DirectInputOperation::DirectInputOperation(std::u16string text, DirectInputTarget target,
    std::function<void(DirectInputOutcome)> completion, DirectLineBreaks lineBreaks)
    : text_(std::move(text))
    , target_(std::move(target))
    , completion_(std::move(completion))
    , lineBreaks_(lineBreaks)
{
}

void DirectInputOperation::after(double seconds, void (DirectInputOperation::*step)())
{
    auto self = shared_from_this();
    platform::mainQueue().asyncAfter(seconds, [self, step] { ((*self).*step)(); });
}

void DirectInputOperation::start()
{
    DirectTextInput::setLastOperationDiagnostic(std::nullopt);
    if (text_.empty())
        return finish(Outcome::blocked(direct_messages::noText));
    std::optional<DirectInputTarget> fresh;
    if (!DirectTextInput::isCurrent(target_, true) || !(fresh = DirectTextInput::captureTarget()) || !fresh->element)
        return finish(Outcome::blocked(
            "入力先が変わったか、入力の許可を確認できません。入力したい場所にカーソルを戻してください。"));
    baseline_ = std::move(fresh);
    baseline_->strategy = target_.strategy;
    axSelectedTextSettable_ = DirectTextInput::access().isSettable(target_.element, "AXSelectedText");
    if (target_.strategy == DirectInputStrategy::automaticPaste)
        return startPaste();
    if (target_.strategy == DirectInputStrategy::selectedTextFirst && *axSelectedTextSettable_)
        return startAccessibility();
    startKeyEvents();
}

void DirectInputOperation::startAccessibility()
{
    if (!DirectTextInput::isCurrent(target_, true))
        return finish(Outcome::blocked(direct_messages::targetMoved));
    inputPath_ = "AXSelectedText";
    AXError result = DirectTextInput::access().write(target_.element, "AXSelectedText", utf16::toUtf8(text_));
    axSetterResponse_ = result;
    if (result == AXError::success) {
        payload_ = text_;
        appliedAX_ = true;
        return beginVerification();
    }
    if (result == AXError::notImplemented || result == AXError::attributeUnsupported) {
        // The field says it did nothing; only trust that when the field shows it.
        if (DirectTextInput::isCurrent(target_, true) && baseline_->value
            && DirectTextInput::readText(target_.element, "AXValue") == baseline_->value)
            return startKeyEvents();
        return finish(Outcome::uncertain("直接入力の結果を確認できません。入力欄の文章を確認してください。"));
    }
    finish(Outcome::uncertain(
        "入力先からの応答を確認できません。文章が入っていないか確認してください。重複を防ぐため、自動"
        "では入力し直しません。"));
}

void DirectInputOperation::startKeyEvents()
{
    payload_ = DirectTextInput::prepareText(text_);
    auto& keyboard = platform::keyboardEvents();
    std::vector<DirectInputKeyboardChunk> chunks;
    for (auto& character : utf16::characters(payload_)) {
        if (character.size() > platform::maximumUnicodeStringLength)
            return finish(Outcome::blocked(unconvertible));
        auto down = keyboard.create({ platform::spaceKeyCode, true, 0, 0, character });
        auto up = keyboard.create({ platform::spaceKeyCode, false, 0, 0, character });
        if (!down || !up || down->unicodeString != character || up->unicodeString != character)
            return finish(Outcome::blocked(unconvertible));
        chunks.push_back({ std::move(character), *down, *up, std::nullopt });
    }
    if (chunks.empty())
        return finish(Outcome::blocked(unconvertible));
    events_ = std::move(chunks);
    sendNext();
}

void DirectInputOperation::sendNext()
{
    if (completed_)
        return;
    const DirectInputTarget& base = *baseline_;
    if (!DirectTextInput::isCurrent(target_, sentChunks_ == 0)) {
        if (sentChunks_ > 0)
            return finish(
                Outcome::uncertain("入力の途中で入力先が変わりました。途中まで入った文章を確認してください。"));
        return finish(Outcome::blocked(direct_messages::targetMoved));
    }
    if (sentChunks_ > 0 && base.value && base.selection
        && DirectTextInput::replacement(*base.value, *base.selection, sentPrefix_) && target_.element) {
        auto value = DirectTextInput::readText(target_.element, "AXValue");
        auto selection = DirectTextInput::range(target_.element);
        auto rest = reflectedRest(sentPrefix_, value, selection);
        bool matched = rest && (!lockedRest_ || *lockedRest_ == *rest);
        observedValueLength_ = value ? std::optional(utf16::length(*value)) : std::nullopt;
        observedSelection_ = selection;
        observedExpectedMatch_ = matched;
        if (matched) {
            lockedRest_ = rest;
        } else {
            bool pending = false;
            if (sentChunks_ == 1) {
                pending = value == base.value && selection == base.selection;
            } else {
                auto previous = reflectedRest(previousPrefix_, value, selection);
                pending = previous && lockedRest_ && *previous == *lockedRest_;
            }
            pending = pending || halfTyped(value, selection);
            if (!pending)
                return finish(Outcome::uncertain("入力中にカーソル位置か文章が変わったため、続きの入力を止めました。"
                                                 "入力欄を確認してください。"));
            if (platform::uptime() < chunkVerificationDeadline_)
                return after(reflectionCheckDelay, &DirectInputOperation::sendNext);
            return finish(Outcome::uncertain(
                "入力した文字の反映を確認できないため、続きの入力を止めました。入力欄を確認してください。"));
        }
    }
    if (sentChunks_ == 0 && base.value && target_.element
        && DirectTextInput::readText(target_.element, "AXValue") != base.value)
        return finish(Outcome::blocked("入力前に文章が変わったため、入力を止めました。"));
    if (static_cast<std::size_t>(sentChunks_) == events_.size())
        return beginVerification();

    inputPath_ = "Unicode(session)";
    std::optional<AXRange> expected;
    if (base.selection)
        expected
            = sentChunks_ == 0 ? *base.selection : AXRange { base.selection->location + utf16::length(sentPrefix_), 0 };
    const auto& chunk = events_[sentChunks_];
    if (!target_.element || !DirectTextInput::access().post(chunk, target_.pid, target_.element, expected)) {
        if (sentChunks_ > 0)
            return finish(
                Outcome::uncertain("入力の途中で入力先か権限が変わりました。途中まで入った文章を確認してください。"));
        return finish(Outcome::blocked("送信直前に入力先か権限が変わったため、入力を止めました。"));
    }
    previousPrefix_ = sentPrefix_;
    sentPrefix_ += chunk.text;
    ++sentChunks_;
    chunkVerificationDeadline_ = platform::uptime() + chunkReflectionWindow;
    after(chunkStepDelay, &DirectInputOperation::sendNext);
}

void DirectInputOperation::beginVerification()
{
    verificationDeadline_ = platform::uptime() + verificationWindow;
    after(firstReadbackDelay, &DirectInputOperation::verify);
}

void DirectInputOperation::verify()
{
    if (completed_)
        return;
    if (!DirectTextInput::isCurrent(target_, false) || !target_.element)
        return finish(Outcome::uncertain("入力後に入力先が変わり、結果を確認できません。文章を確認してください。"));
    const DirectInputTarget& base = *baseline_;
    auto value = DirectTextInput::readText(target_.element, "AXValue");
    auto selection = DirectTextInput::range(target_.element);
    observedValueLength_ = value ? std::optional(utf16::length(*value)) : std::nullopt;
    observedSelection_ = selection;
    if (base.value && base.selection && DirectTextInput::replacement(*base.value, *base.selection, payload_)) {
        auto rest = reflectedRest(payload_, value, selection);
        bool matched = rest && (!lockedRest_ || *lockedRest_ == *rest);
        observedExpectedMatch_ = matched;
        if (matched && value) {
            std::optional<DirectInputReceipt> receipt;
            if (target_.strategy != DirectInputStrategy::unicodeFirst)
                receipt = DirectTextInput::receipt(base, payload_, *value, selection);
            return finish(Outcome::inserted(std::move(receipt)));
        }
        if (platform::uptime() < verificationDeadline_)
            return after(readbackInterval, &DirectInputOperation::verify);
        return finish(
            Outcome::uncertain("入力イベントは送信しましたが、文章の反映を確認できません。入力欄を確認してください。"));
    }
    if (appliedAX_ || sentChunks_ > 0)
        return finish(Outcome::sentWithoutReadback());
    finish(Outcome::blocked("入力を開始できませんでした。"));
}

void DirectInputOperation::finish(DirectInputOutcome outcome)
{
    if (completed_)
        return;
    completed_ = true;
    // The keys typed for this text are shown or given up: the keyboard may put its bindings back.
    if (!events_.empty())
        platform::keyboardEvents().endText();
    outcome = settleClipboard(std::move(outcome));
    std::string line = diagnosticLine(outcome);
    DirectTextInput::setLastOperationDiagnostic(line);
    if (deferredCleanup_)
        deferredCleanup_->diagnostic = line;
    auto completion = std::move(completion_);
    if (completion)
        completion(std::move(outcome));
}

std::string DirectInputOperation::diagnosticLine(const DirectInputOutcome& outcome) const
{
    const bool known = baseline_.has_value();
    std::string line = "方針=" + std::string(rawValue(target_.strategy));
    line += " / 経路=" + inputPath_;
    line += " / AXsettable="
        + (axSelectedTextSettable_ ? std::string(*axSelectedTextSettable_ ? "可" : "不可") : "未確認");
    line += " / AX応答=" + (axSetterResponse_ ? axErrorName(*axSetterResponse_) : "未実施");
    line += " / chunks=" + std::to_string(sentChunks_);
    line += " / baseline(value=" + presence(known, known && baseline_->value);
    line += ",selection=" + presence(known, known && baseline_->selection);
    line += ") / len(before="
        + (known && baseline_->value ? std::to_string(utf16::length(*baseline_->value)) : std::string("-"));
    line += ",payload=" + std::to_string(utf16::length(payload_));
    line += ",actual=" + (observedValueLength_ ? std::to_string(*observedValueLength_) : std::string("-"));
    line += ") / selection(before=" + describeRange(known ? baseline_->selection : std::nullopt);
    line += ",actual=" + describeRange(observedSelection_);
    line += ") / expectedMatch="
        + (observedExpectedMatch_ ? std::string(*observedExpectedMatch_ ? "true" : "false") : std::string("-"));
    line += " / clipboard=" + std::string(clipboardStatusWord(clipboardStatus_));
    line += " / outcome=" + outcomeWord(outcome);
    return line;
}

std::optional<std::u16string> DirectInputOperation::reflectedRest(
    const std::u16string& text, const std::optional<std::u16string>& value, std::optional<AXRange> selection) const
{
    if (!baseline_ || !baseline_->value || !baseline_->selection || !value)
        return std::nullopt;
    auto rest = DirectTextInput::insertionContentRest(*value, *baseline_->value, *baseline_->selection, text);
    AXRange caret { baseline_->selection->location + utf16::length(text), 0 };
    if (!rest || !selection || !(*selection == caret))
        return std::nullopt;
    return rest;
}

// A character of several scalars may reach the field as several keys: the field then shows the
// previous text and the first scalars of the last character for a moment, which is not yet a verdict.
bool DirectInputOperation::halfTyped(const std::optional<std::u16string>& value, std::optional<AXRange> selection) const
{
    const std::u16string& character = events_[static_cast<std::size_t>(sentChunks_) - 1].text;
    for (std::size_t units = 1; units < character.size(); ++units) {
        bool splitsPair = character[units] >= 0xdc00 && character[units] <= 0xdfff;
        if (splitsPair)
            continue;
        auto rest = reflectedRest(previousPrefix_ + character.substr(0, units), value, selection);
        if (rest && (!lockedRest_ || *rest == *lockedRest_))
            return true;
    }
    return false;
}

bool DirectInputOperation::baselineValueUnchanged() const
{
    if (!baseline_ || !baseline_->element || !baseline_->value)
        return true;
    return DirectTextInput::readText(baseline_->element, "AXValue") == baseline_->value;
}

std::string DirectInputOperation::describeRange(std::optional<AXRange> range)
{
    if (!range)
        return "-";
    return std::to_string(range->location) + ":" + std::to_string(range->length);
}

} // namespace veskaro
