#pragma once

#include "platform/HotKeys.h"
#include "platform/linux/XcbUtil.h"

#include <QObject>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;

namespace veskaro::platform::linux_impl {

// Global hot keys as passive key grabs on the root window, over a connection of their own. Each
// registration grabs the combination with and without Caps Lock and Num Lock; the grabs are checked
// requests, so a combination another client holds fails to register. Auto-repeat is detectable: a held
// key repeats presses without releases.
class XcbHotKeys final : public QObject, public HotKeys {
    Q_OBJECT
public:
    XcbHotKeys();
    ~XcbHotKeys() override;

    bool connected() const { return connection_ != nullptr; }

    void setHandler(Handler handler) override;
    std::optional<HotKeyRef> registerHotKey(
        MacKeyCode keyCode, std::uint32_t carbonModifiers, HotKeyID hotKey) override;
    void unregisterHotKey(HotKeyRef ref) override;

private:
    struct Grab {
        std::uint8_t keycode;
        std::uint16_t modifiers;
        HotKeyID hotKey;
    };
    void readEvents();
    void ungrab(const Grab& grab);
    std::vector<std::uint16_t> lockVariants() const;

    XcbConnection x_;
    xcb_connection_t* connection_ = nullptr; // x_'s, once it is usable
    std::uint32_t root_ = 0;
    std::uint16_t numLockMask_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    Handler handler_;
    std::map<std::uint64_t, Grab> grabs_;
    std::uint64_t nextRef_ = 1;
    // The hot key whose key is down, by keycode: its release is delivered whatever modifiers remain.
    std::map<std::uint8_t, HotKeyID> down_;
};

// The core X modifier mask for Carbon modifier masks (⌃ Control, ⌥ Mod1, ⇧ Shift, ⌘ Mod4).
std::uint16_t xModifiersForCarbon(std::uint32_t carbonModifiers);

} // namespace veskaro::platform::linux_impl
