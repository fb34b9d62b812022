#pragma once

#include "platform/Accessibility.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace veskaro::platform::linux_impl {

class AtspiWorker;
class EwmhFrontmostApplication;
struct ObjectReading;

// The Accessibility API over AT-SPI2 (libatspi).
//
// libatspi is not thread-safe and its calls block on D-Bus, so every call runs on one worker thread
// with its own GLib context (which also receives the applications' events), and the caller waits at
// most the element's messaging timeout (`defaultTimeout` when none is set). Work whose caller gave up
// is dropped, not run late. An application that let a call time out is taken as not answering: calls
// to it fail at once (`cannotComplete`) while a ping waits for it, and work again as soon as it
// answers. So a hung application costs one capture one timeout, and the others none.
//
// Mapping: roles and the password role onto AX roles and "AXSecureTextField", ENABLED/SENSITIVE onto
// "AXEnabled", the Text interface onto "AXValue", "AXSelectedText" and "AXSelectedTextRange" (offsets
// converted between the toolkit's counting and UTF-16 units both ways; see `TextCounting`),
// EditableText (with the EDITABLE state) onto writes of "AXSelectedText", all or nothing
// (`replaceSelection`). The engine reads back in any case. Within one main-queue task an element is
// read once (text, role, states) and every attribute answered from that reading, and the focused
// element is looked up once while no focus event comes in; the lookup reads the element it finds
// in the same step. A write or the next task reads again.
//
// The focused element comes from the applications' focus events: the object that gained the FOCUSED
// state most recently, except that a container announcing focus does not take it from a focused
// descendant (LibreOffice announces the paragraph and then its root pane). Without an event for the
// application, its active window is searched, past objects that manage their descendants (asked
// through their Collection interface). Our own process is never asked (its accessibility bridge runs
// on the thread that would be waiting). Without an accessibility bus at start the process is not
// trusted and no call reaches libatspi.
//
// Windows without accessibility text: the focused element of an application that is not on the
// accessibility bus (xterm, many X programs), and a focused terminal (VTE's or Konsole's terminal
// role: the shell's echo changes its text, so it cannot prove an insertion), is a stand-in: role
// "AXTextArea", no value, no selection, "AXSelectedText" settable. Writing it types the text through
// the keyboard-event backend, in its key-event form (line breaks become spaces), while that window is
// still the active one and secure input is off; `success` only when every key was posted.
class AtspiAccessibility final : public Accessibility {
public:
    static constexpr double defaultTimeout = 1.0;
    static constexpr int busTimeoutMs = 300;
    // The accessibility bus setting is read again at most this often; the answer in between is cached.
    static constexpr double trustRefreshInterval = 1.0;
    // How long one ping waits for an application that stopped answering before the next one.
    static constexpr int probeTimeoutMs = 5000;

    // `windows` names the active window for stand-ins; without it there are none for applications
    // off the bus.
    explicit AtspiAccessibility(EwmhFrontmostApplication* windows = nullptr);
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

    // Whether the element focused anywhere in the session is a password field, from the focus events:
    // costs nothing. False without an accessibility bus.
    bool focusedFieldIsPassword() const;

private:
    struct Snapshots;

    void refreshTrust();
    // The element as read once in this main-queue task: text, role and states.
    const ObjectReading& readingOf(const AXUIElement& element);
    const ObjectReading& remember(const std::string& key, ObjectReading read);
    bool keepForThisTask();
    AXAttributeRead focusedElement(std::optional<std::int32_t> pid, double bound);
    AXError typeInto(const AXUIElement& standIn, const std::string& text);

    // Shared with a refresh still running on the worker when this object goes.
    struct Trust {
        std::atomic<bool> serverOffersInput { false };
        std::atomic<bool> busEnabled { false };
        std::atomic<double> checkedAt { 0 };
        std::atomic<bool> refreshing { false };
        // The first answer, asked for when this object is made.
        std::mutex mutex;
        std::condition_variable answered;
        std::atomic<bool> firstAnswered { false };
        std::atomic<bool> firstWaitOver { false };
    };

    std::shared_ptr<AtspiWorker> worker_;
    EwmhFrontmostApplication* windows_;
    std::shared_ptr<Trust> trust_ = std::make_shared<Trust>();
    std::shared_ptr<Snapshots> snapshots_;
};

} // namespace veskaro::platform::linux_impl
