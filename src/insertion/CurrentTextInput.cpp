#include "insertion/CurrentTextInput.h"

#include "insertion/DirectTextInput.h"
#include "platform/Dispatch.h"

#include <algorithm>
#include <memory>

namespace veskaro::CurrentTextInput {

namespace {

const char* const placeCursor = "入力したい場所にカーソルを置いてください。";
// Deadlines are sums of doubles; a remainder below this is the clock's rounding, not time left.
constexpr double clockTolerance = 1e-9;

std::optional<std::string>& diagnosticSlot()
{
    static std::optional<std::string> slot;
    return slot;
}

struct CurrentTextInputOperation {
    std::string text;
    std::function<void(DirectInputOutcome, std::optional<std::string>)> completion;
    double deadline = 0;
    double retryInterval = CurrentTextInput::retryInterval;
    bool completed = false;
    std::string lastBlockedMessage = placeCursor;
    std::optional<std::string> diagnostic;
    DirectLineBreaks lineBreaks = DirectLineBreaks::replace;
};
using Operation = std::shared_ptr<CurrentTextInputOperation>;

void complete(const Operation& operation, DirectInputOutcome outcome, std::optional<std::string> diagnostic)
{
    operation->completed = true;
    auto completion = std::move(operation->completion);
    completion(std::move(outcome), std::move(diagnostic));
}

void completeBlocked(const Operation& operation)
{
    complete(operation, DirectInputOutcome::blocked(operation->lastBlockedMessage), operation->diagnostic);
}

bool deadlineReached(const Operation& operation) { return operation->deadline - platform::uptime() <= clockTolerance; }

void attempt(const Operation& operation);

void retry(const Operation& operation)
{
    if (operation->completed)
        return;
    if (deadlineReached(operation))
        return completeBlocked(operation);
    double remaining = operation->deadline - platform::uptime();
    platform::mainQueue().asyncAfter(
        std::min(remaining, operation->retryInterval), [operation] { attempt(operation); });
}

void attempt(const Operation& operation)
{
    if (operation->completed)
        return;
    if (deadlineReached(operation))
        return completeBlocked(operation);
    auto target = DirectTextInput::captureTarget();
    if (!target) {
        const std::string& failure = DirectTextInput::lastCaptureFailure();
        operation->lastBlockedMessage = failure.empty() ? placeCursor : failure;
        operation->diagnostic = failure.empty() ? std::nullopt : std::optional(failure);
        return retry(operation);
    }
    if (deadlineReached(operation))
        return completeBlocked(operation);
    DirectTextInput::insert(
        operation->text, std::move(*target),
        [operation](DirectInputOutcome outcome) {
            if (operation->completed)
                return;
            operation->diagnostic = DirectTextInput::lastOperationDiagnostic();
            if (outcome.kind == DirectInputOutcome::Kind::blocked) {
                operation->lastBlockedMessage = outcome.message;
                return retry(operation);
            }
            complete(operation, std::move(outcome), operation->diagnostic);
        },
        operation->lineBreaks);
}

} // namespace

void insert(std::string text, std::function<void(DirectInputOutcome)> completion, DirectLineBreaks lineBreaks)
{
    if (!platform::isMainThread()) {
        platform::mainQueue().async([text = std::move(text), completion = std::move(completion), lineBreaks] {
            insert(text, completion, lineBreaks);
        });
        return;
    }
    diagnosticSlot().reset();
    auto operation = std::make_shared<CurrentTextInputOperation>();
    operation->text = std::move(text);
    operation->completion
        = [completion = std::move(completion)](DirectInputOutcome outcome, std::optional<std::string> diagnostic) {
              diagnosticSlot() = std::move(diagnostic);
              completion(std::move(outcome));
          };
    operation->deadline = platform::uptime() + attemptWindow;
    operation->lineBreaks = lineBreaks;
    if (operation->text.empty())
        return complete(operation, DirectInputOutcome::blocked("入力する文章がありません。"), std::nullopt);
    attempt(operation);
}

const std::optional<std::string>& lastOperationDiagnostic() { return diagnosticSlot(); }

} // namespace veskaro::CurrentTextInput
