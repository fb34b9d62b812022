#pragma once

#include "platform/Accessibility.h"

#include <atomic>
#include <memory>

namespace veskaro::platform::linux_impl {

class AtspiWorker;

// The Accessibility API over AT-SPI2 (libatspi).
//
// libatspi is not thread-safe and its calls block on D-Bus, so every call runs on one worker thread
// with its own GLib context (which also receives the focus events), and the caller waits at most the
// element's messaging timeout (`defaultTimeout` when none is set): a hung application answers
// `cannotComplete` in bounded time, and the main thread never waits longer. D-Bus calls themselves give
// up after `busTimeout`.
//
// Mapping: roles and the password role onto AX roles and "AXSecureTextField", ENABLED/SENSITIVE onto
// "AXEnabled", the Text interface onto "AXValue", "AXSelectedText" and "AXSelectedTextRange" (offsets
// converted between AT-SPI characters and UTF-16 units both ways), EditableText (with the EDITABLE
// state) onto writes of "AXSelectedText": the selection is deleted, the text inserted at its start and
// the caret put after it. Toolkits count differently: the ATK-based ones (GTK, browsers) give offsets in
// characters and take insert lengths in bytes, Qt counts both in UTF-16 units; the element's toolkit
// decides. The engine reads back in any case.
// The focused element is the last object that reported the FOCUSED state, while it still has it, or
// else the first FOCUSED object in the application's active window. Our own process is never asked
// (its accessibility bridge runs on the thread that would be waiting). Without an accessibility bus at
// start the process is not trusted and no call reaches libatspi.
class AtspiAccessibility final : public Accessibility {
public:
    static constexpr double defaultTimeout = 1.0;
    static constexpr int busTimeoutMs = 300;
    // The accessibility bus setting is read again at most this often; the answer in between is cached.
    static constexpr double trustRefreshInterval = 1.0;

    AtspiAccessibility();
    ~AtspiAccessibility() override;

    bool isProcessTrusted() override;
    AXUIElement applicationElement(std::int32_t pid) override;
    AXUIElement systemWideElement() override;
    AXError setMessagingTimeout(const AXUIElement& element, double seconds) override;
    AXAttributeRead copyAttributeValue(const AXUIElement& element, const std::string& attribute) override;
    AXSettableAnswer isAttributeSettable(const AXUIElement& element, const std::string& attribute) override;
    AXError setAttributeValue(
        const AXUIElement& element, const std::string& attribute, const AXAttributeValue& value) override;
    AXPidAnswer pid(const AXUIElement& element) override;

    // Whether the element focused anywhere in the session is a password field; nothing when that cannot
    // be found out within `timeout`; false without an accessibility bus.
    std::optional<bool> focusedFieldIsProtected(double timeout);

private:
    void refreshTrust();

    // Shared with a refresh still running on the worker when this object goes.
    struct Trust {
        std::atomic<bool> busEnabled { false };
        std::atomic<double> checkedAt { 0 };
        std::atomic<bool> refreshing { false };
    };

    std::shared_ptr<AtspiWorker> worker_;
    bool serverOffersInput_ = false;
    std::shared_ptr<Trust> trust_ = std::make_shared<Trust>();
};

} // namespace veskaro::platform::linux_impl
