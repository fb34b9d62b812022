#pragma once

#include "insertion/DirectPasteboard.h"
#include "platform/Accessibility.h"
#include "platform/KeyboardEvents.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace veskaro {

// "name(code)", as the diagnostics show an AXError.
std::string axErrorName(platform::AXError error);

// One key-down and key-up pair ready to post. For the paste key `text` is the whole payload and the
// ownership record says what the clipboard must still hold.
struct DirectInputKeyboardChunk {
    std::u16string text;
    platform::KeyboardEvent down;
    platform::KeyboardEvent up;
    std::optional<DirectPasteboardOwnership> pasteboardOwnership;
};

// Everything the engine asks of Accessibility, the workspace, secure input and event posting.
class DirectInputAccess {
public:
    virtual ~DirectInputAccess() = default;
    virtual bool trusted() = 0;
    virtual bool secureInput() = 0;
    virtual std::optional<std::int32_t> frontmostPID() = 0;
    virtual std::int32_t ownPID() = 0;
    // The explanation left by the latest focusedElement() that found nothing; empty otherwise.
    virtual std::string focusDiagnostic() = 0;
    virtual std::optional<std::string> bundleIdentifier(std::int32_t pid) = 0;
    virtual platform::AXUIElement focusedElement(std::int32_t pid) = 0;
    // Nothing when the read fails.
    virtual std::optional<platform::AXAttributeValue> read(
        const platform::AXUIElement& element, const std::string& attribute)
        = 0;
    virtual bool isSettable(const platform::AXUIElement& element, const std::string& attribute) = 0;
    virtual platform::AXError write(
        const platform::AXUIElement& element, const std::string& attribute, const platform::AXAttributeValue& value)
        = 0;
    // Posts the pair only after re-testing that the target is unchanged; false when nothing was posted.
    virtual bool post(const DirectInputKeyboardChunk& chunk, std::int32_t pid,
        const platform::AXUIElement& expectedElement, std::optional<platform::AXRange> expectedSelection)
        = 0;
};

// The element's "AXSelectedTextRange" when it is a range with location and length both ≥ 0.
std::optional<platform::AXRange> selectedTextRange(DirectInputAccess& access, const platform::AXUIElement& element);

class DirectInputLiveAccess final : public DirectInputAccess {
public:
    // `pasteboard` answers the clipboard that a paste key's ownership record is tested against.
    explicit DirectInputLiveAccess(std::function<DirectInputPasteboardAccess&()> pasteboard);

    bool trusted() override;
    bool secureInput() override;
    std::optional<std::int32_t> frontmostPID() override;
    std::int32_t ownPID() override;
    std::string focusDiagnostic() override { return focusDiagnostic_; }
    std::optional<std::string> bundleIdentifier(std::int32_t pid) override;
    platform::AXUIElement focusedElement(std::int32_t pid) override;
    std::optional<platform::AXAttributeValue> read(
        const platform::AXUIElement& element, const std::string& attribute) override;
    bool isSettable(const platform::AXUIElement& element, const std::string& attribute) override;
    platform::AXError write(const platform::AXUIElement& element, const std::string& attribute,
        const platform::AXAttributeValue& value) override;
    bool post(const DirectInputKeyboardChunk& chunk, std::int32_t pid, const platform::AXUIElement& expectedElement,
        std::optional<platform::AXRange> expectedSelection) override;

private:
    bool mayPostTo(std::int32_t pid);

    std::function<DirectInputPasteboardAccess&()> pasteboard_;
    std::string focusDiagnostic_;
    std::set<std::int32_t> manuallyEnabledPIDs_;
};

namespace DirectInputFocusResolver {
// Lower-case bundle identifiers of applications that get the manual-accessibility switch and the
// paste strategy.
const std::set<std::string>& manualAccessibilityBundles();
} // namespace DirectInputFocusResolver

inline constexpr double messagingTimeout = 0.3;

} // namespace veskaro
