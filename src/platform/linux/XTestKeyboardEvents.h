#pragma once

#include "platform/Dispatch.h"
#include "platform/KeyboardEvents.h"
#include "platform/linux/XcbUtil.h"

#include <map>
#include <vector>

namespace veskaro::platform::linux_impl {

// Key events through XTest on a connection of our own. A Unicode event types its scalars on spare
// keycodes (keycodes the layout leaves empty), each temporarily bound to the scalar's keysym. A binding
// is kept while the target may still be translating our keys (a client reads the keymap when it
// handles the notification, not when we sent it), and goes back to NoSymbol once typing has been quiet
// for `restoreAfter` seconds, or when this object ends. Spare keycodes are used round-robin, so a
// keycode is rebound only long after its last key.
//
// A key press is refused (post answers false) while the user holds a modifier other than Caps Lock
// and Num Lock: the target would see a shortcut instead of the character or the paste key.
// Every key we send is noted in `syntheticKeyLog()`.
class XTestKeyboardEvents final : public KeyboardEvents {
public:
    static constexpr double restoreAfter = 1.0;

    XTestKeyboardEvents();
    ~XTestKeyboardEvents() override;

    bool isAvailable() const { return available_; }
    std::optional<KeyboardEvent> create(const KeyboardEvent& request) override;
    bool post(const KeyboardEvent& event) override;
    void endText() override { restoreBindings(); }
    std::size_t type(const std::vector<std::u16string>& characters, const std::function<bool()>& mayContinue) override;
    // Puts every temporary binding back at once.
    void restoreBindings();

private:
    bool userHoldsModifiers();
    bool bindableSpare(std::uint8_t keycode);
    std::optional<std::uint8_t> keycodeFor(std::uint32_t keysym, const std::vector<std::uint8_t>& inUse);
    bool bind(std::uint8_t keycode, std::uint32_t keysym);
    std::optional<std::uint8_t> findKeycode(std::uint32_t keysym) const;
    void fake(bool press, std::uint8_t keycode);
    bool flushAndCheck();
    void scheduleRestore();
    void discardEvents();

    XcbConnection connection_;
    bool available_ = false;
    std::uint8_t minKeycode_ = 0;
    std::uint8_t keysymsPerKeycode_ = 0;
    std::vector<std::uint32_t> mapping_; // as loaded at start
    std::vector<std::uint8_t> spare_;
    std::size_t nextSpare_ = 0;
    std::map<std::uint8_t, std::uint32_t> bound_;
    std::uint8_t controlKeycode_ = 0;
    std::uint8_t vKeycode_ = 0; // 0 until found or bound
    std::vector<std::uint8_t> pressed_; // released by the next key-up, in this order
    WorkItemPtr restoreItem_;
};

} // namespace veskaro::platform::linux_impl
