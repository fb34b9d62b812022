#include "insertion/DirectInputAccess.h"

#include "platform/FrontmostApplication.h"
#include "platform/SecureInput.h"

#include <algorithm>
#include <cctype>

namespace veskaro {

using platform::AXError;
using platform::AXUIElement;

std::string axErrorName(AXError error)
{
    static const std::pair<AXError, const char*> names[]
        = { { AXError::success, "success" }, { AXError::illegalArgument, "illegalArgument" },
              { AXError::invalidUIElement, "invalidUIElement" }, { AXError::cannotComplete, "cannotComplete" },
              { AXError::attributeUnsupported, "attributeUnsupported" }, { AXError::notImplemented, "notImplemented" },
              { AXError::apiDisabled, "apiDisabled" }, { AXError::noValue, "noValue" } };
    const char* name = "AXError";
    for (const auto& [code, known] : names)
        if (code == error)
            name = known;
    return std::string(name) + "(" + std::to_string(static_cast<std::int32_t>(error)) + ")";
}

namespace DirectInputFocusResolver {
const std::set<std::string>& manualAccessibilityBundles()
{
    static const std::set<std::string> bundles { "com.openai.codex", "com.google.chrome", "org.chromium.chromium",
        "com.microsoft.vscode", "com.microsoft.vscodeinsiders", "com.tinyspeck.slackmacgap", "notion.id" };
    return bundles;
}
} // namespace DirectInputFocusResolver

namespace {

std::string lowercased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

std::optional<platform::AXRange> selectedTextRange(DirectInputAccess& access, const AXUIElement& element)
{
    auto value = access.read(element, "AXSelectedTextRange");
    const auto* found = value ? std::get_if<platform::AXRange>(&*value) : nullptr;
    if (!found || found->location < 0 || found->length < 0)
        return std::nullopt;
    return *found;
}

DirectInputLiveAccess::DirectInputLiveAccess(std::function<DirectInputPasteboardAccess&()> pasteboard)
    : pasteboard_(std::move(pasteboard))
{
}

bool DirectInputLiveAccess::trusted() { return platform::accessibility().isProcessTrusted(); }
bool DirectInputLiveAccess::secureInput() { return platform::secureInput().isSecureEventInputEnabled(); }
std::optional<std::int32_t> DirectInputLiveAccess::frontmostPID()
{
    return platform::frontmostApplication().frontmostPid();
}
std::int32_t DirectInputLiveAccess::ownPID() { return platform::frontmostApplication().currentPid(); }

std::optional<std::string> DirectInputLiveAccess::bundleIdentifier(std::int32_t pid)
{
    return platform::frontmostApplication().bundleIdentifier(pid);
}

AXUIElement DirectInputLiveAccess::focusedElement(std::int32_t pid)
{
    auto& ax = platform::accessibility();
    if (!ax.isProcessTrusted()) {
        focusDiagnostic_ = "アクセシビリティが未許可です。";
        return {};
    }
    AXUIElement application = ax.applicationElement(pid);
    ax.setMessagingTimeout(application, messagingTimeout);
    auto bundle = bundleIdentifier(pid);

    std::vector<std::string> entries;
    if (bundle && DirectInputFocusResolver::manualAccessibilityBundles().contains(lowercased(*bundle))
        && !manuallyEnabledPIDs_.contains(pid)) {
        AXError result = ax.setAttributeValue(application, "AXManualAccessibility", true);
        if (result == AXError::success)
            manuallyEnabledPIDs_.insert(pid);
        else
            entries.push_back("AXManualAccessibility: " + axErrorName(result));
    }

    auto tryFrom = [&](const std::string& label, const AXUIElement& source) -> AXUIElement {
        auto answer = ax.copyAttributeValue(source, "AXFocusedUIElement");
        AXError error = answer.error;
        AXUIElement element;
        if (error == AXError::success && answer.value) {
            if (const auto* found = std::get_if<AXUIElement>(&*answer.value))
                element = *found;
            else
                error = AXError::illegalArgument;
        }
        if (error != AXError::success || !element) {
            entries.push_back(label + ": " + axErrorName(error) + (error == AXError::success ? "/要素なし" : ""));
            return {};
        }
        auto owner = ax.pid(element);
        if (owner.error != AXError::success) {
            entries.push_back(label + ".pid: " + axErrorName(owner.error));
            return {};
        }
        if (owner.pid != pid) {
            entries.push_back(label + ".pid: 別のアプリ");
            return {};
        }
        return element;
    };

    AXUIElement focused = tryFrom("app.AXFocusedUIElement", application);
    if (!focused) {
        AXUIElement systemWide = ax.systemWideElement();
        ax.setMessagingTimeout(systemWide, messagingTimeout);
        focused = tryFrom("system.AXFocusedUIElement", systemWide);
    }
    if (focused) {
        focusDiagnostic_.clear();
        ax.setMessagingTimeout(focused, messagingTimeout);
        return focused;
    }
    focusDiagnostic_.clear();
    for (const auto& entry : entries)
        focusDiagnostic_ += (focusDiagnostic_.empty() ? "" : " / ") + entry;
    return {};
}

std::optional<platform::AXAttributeValue> DirectInputLiveAccess::read(
    const AXUIElement& element, const std::string& attribute)
{
    auto answer = platform::accessibility().copyAttributeValue(element, attribute);
    if (answer.error != AXError::success)
        return std::nullopt;
    return answer.value;
}

bool DirectInputLiveAccess::isSettable(const AXUIElement& element, const std::string& attribute)
{
    auto answer = platform::accessibility().isAttributeSettable(element, attribute);
    return answer.error == AXError::success && answer.settable;
}

AXError DirectInputLiveAccess::write(
    const AXUIElement& element, const std::string& attribute, const platform::AXAttributeValue& value)
{
    return platform::accessibility().setAttributeValue(element, attribute, value);
}

bool DirectInputLiveAccess::mayPostTo(std::int32_t pid)
{
    if (!trusted() || secureInput())
        return false;
    auto frontmost = frontmostPID();
    return frontmost && pid > 0 && *frontmost == pid;
}

bool DirectInputLiveAccess::post(const DirectInputKeyboardChunk& chunk, std::int32_t pid,
    const AXUIElement& expectedElement, std::optional<platform::AXRange> expectedSelection)
{
    if (!mayPostTo(pid))
        return false;
    auto& board = pasteboard_();
    if (chunk.pasteboardOwnership
        && board.ownershipState(*chunk.pasteboardOwnership) != DirectPasteboardOwnershipState::owned)
        return false;
    AXUIElement focused = focusedElement(pid);
    if (!focused || !(focused == expectedElement))
        return false;
    if (expectedSelection) {
        auto selection = selectedTextRange(*this, focused);
        if (!selection || !(*selection == *expectedSelection))
            return false;
    }
    if (!mayPostTo(pid))
        return false;
    if (chunk.pasteboardOwnership && board.changeCount() != chunk.pasteboardOwnership->changeCount)
        return false;
    auto& keyboard = platform::keyboardEvents();
    if (!keyboard.post(chunk.down))
        return false;
    // A key left down would repeat in the target: the up event goes even if the down was the last one.
    keyboard.post(chunk.up);
    return true;
}

} // namespace veskaro
