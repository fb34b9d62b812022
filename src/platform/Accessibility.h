#pragma once

#include "platform/Installed.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace veskaro::platform {

// The Accessibility API in its own terms: AX attribute names, AX error codes, UTF-16 ranges.
//
// Failure is always a value: every call answers an AXError (or a value that carries one); nothing
// throws. Every call is synchronous and may block until the element's messaging timeout runs out
// (the engine sets 0.3 s); the engine calls this interface from the main thread only.
//
// Attribute names the engine reads and writes (the Linux side maps them onto AT-SPI roles, states and
// the Text / EditableText interfaces):
//   application / system-wide element: "AXFocusedUIElement" (an element), "AXManualAccessibility"
//     (write of true; on Linux `attributeUnsupported`, there is no per-process switch)
//   focused element: "AXRole", "AXSubrole" (text), "AXEnabled" (bool), "AXContainsProtectedContent"
//     (bool), "AXValue" (text: the whole content), "AXSelectedText" (text; writable: replaces the
//     selection and leaves the caret after the new text), "AXSelectedTextRange" (range; writable: moves
//     the selection), "AXEditableAncestor" (an element), "ChromeAXNodeId" (any value)
// Roles: "AXTextField", "AXTextArea", "AXComboBox", "AXSearchField", "AXSecureTextField" (password
// fields, also as subrole), "AXWebArea", "AXButton", "AXMenuItem", "AXCheckBox", "AXRadioButton",
// "AXSlider", "AXStaticText"; anything else may be answered under any other name.

// Codes of AXUIElement calls. Other codes may occur and must be passed through unchanged.
enum class AXError : std::int32_t {
    success = 0,
    failure = -25200,
    illegalArgument = -25201,
    invalidUIElement = -25202,
    invalidUIElementObserver = -25203,
    cannotComplete = -25204, // also: the messaging timeout ran out
    attributeUnsupported = -25205,
    actionUnsupported = -25206,
    notificationUnsupported = -25207,
    notImplemented = -25208,
    notificationAlreadyRegistered = -25209,
    notificationNotRegistered = -25210,
    apiDisabled = -25211, // the process is not trusted
    noValue = -25212,
    parameterizedAttributeUnsupported = -25213,
    notEnoughPrecision = -25214,
};

// A range of text in UTF-16 code units (CFRange). Values read from an application may be negative or
// out of bounds; the engine checks them.
struct AXRange {
    std::int64_t location = 0;
    std::int64_t length = 0;
    friend bool operator==(const AXRange&, const AXRange&) = default;
};

// What an implementation keeps for one accessible object of some application.
class AXElementHandle {
public:
    virtual ~AXElementHandle() = default;
    // CFEqual: true when both name the same object of the same application (not merely equal content).
    virtual bool equals(const AXElementHandle& other) const = 0;
};

// A reference to an accessible object (AXUIElementRef); empty when there is none. Copies refer to the
// same object. Equality is CFEqual of the handles; two empty references are equal.
class AXUIElement {
public:
    AXUIElement() = default;
    explicit AXUIElement(std::shared_ptr<const AXElementHandle> handle)
        : handle_(std::move(handle))
    {
    }
    explicit operator bool() const { return handle_ != nullptr; }
    const AXElementHandle* handle() const { return handle_.get(); }
    friend bool operator==(const AXUIElement& a, const AXUIElement& b)
    {
        if (!a.handle_ || !b.handle_)
            return !a.handle_ && !b.handle_;
        return a.handle_ == b.handle_ || a.handle_->equals(*b.handle_);
    }

private:
    std::shared_ptr<const AXElementHandle> handle_;
};

// A value of a type the engine does not interpret (arrays, dictionaries, ...), named for diagnostics.
struct AXOtherValue {
    std::string typeName;
    friend bool operator==(const AXOtherValue&, const AXOtherValue&) = default;
};

// An attribute value: text is UTF-8 (converted from the application's UTF-16 without loss; text that is
// not valid Unicode arrives with U+FFFD), a range is an AXValue of kAXValueCFRangeType.
using AXAttributeValue = std::variant<std::string, bool, double, AXRange, AXUIElement, AXOtherValue>;

struct AXAttributeRead {
    AXError error = AXError::failure;
    std::optional<AXAttributeValue> value; // present only with `success`
};

struct AXSettableAnswer {
    AXError error = AXError::failure;
    bool settable = false; // meaningful only with `success`
};

struct AXPidAnswer {
    AXError error = AXError::failure;
    std::int32_t pid = 0; // meaningful only with `success`
};

class Accessibility {
public:
    virtual ~Accessibility() = default;

    // AXIsProcessTrusted(): never prompts, never blocks.
    virtual bool isProcessTrusted() = 0;

    // AXUIElementCreateApplication: the application element of a process. Creating it never fails
    // (calls on an element of a process that is gone answer `invalidUIElement` or `cannotComplete`).
    virtual AXUIElement applicationElement(std::int32_t pid) = 0;
    // AXUIElementCreateSystemWide: a fresh system-wide element; its "AXFocusedUIElement" is the focused
    // element of whichever application has the keyboard focus.
    virtual AXUIElement systemWideElement() = 0;
    // AXUIElementSetMessagingTimeout: bounds every later call on this element (0 = the default).
    virtual AXError setMessagingTimeout(const AXUIElement& element, double seconds) = 0;

    // AXUIElementCopyAttributeValue. `noValue` when the attribute exists but has no value,
    // `attributeUnsupported` when the element does not have it.
    virtual AXAttributeRead copyAttributeValue(const AXUIElement& element, const std::string& attribute) = 0;
    // AXUIElementIsAttributeSettable.
    virtual AXSettableAnswer isAttributeSettable(const AXUIElement& element, const std::string& attribute) = 0;
    // AXUIElementSetAttributeValue. `success` means the application accepted the write, not that its
    // effect is visible yet: an application may apply a write later, partly, or differently, so the
    // engine always reads back.
    virtual AXError setAttributeValue(
        const AXUIElement& element, const std::string& attribute, const AXAttributeValue& value)
        = 0;
    // AXUIElementGetPid.
    virtual AXPidAnswer pid(const AXUIElement& element) = 0;
};

inline Accessibility& accessibility() { return Installed<Accessibility>::get(); }

} // namespace veskaro::platform
