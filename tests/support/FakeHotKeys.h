#pragma once

#include "platform/HotKeys.h"

#include <map>
#include <set>
#include <utility>

namespace veskaro::test {

// Records registrations; combinations listed in `taken` fail as if another application held them.
class FakeHotKeys final : public platform::HotKeys {
public:
    struct Registration {
        std::uint16_t keyCode;
        std::uint32_t modifiers;
        platform::HotKeyID hotKey;
    };

    void setHandler(Handler handler) override { handler_ = std::move(handler); }
    std::optional<platform::HotKeyRef> registerHotKey(
        platform::MacKeyCode keyCode, std::uint32_t carbonModifiers, platform::HotKeyID hotKey) override;
    void unregisterHotKey(platform::HotKeyRef ref) override { live_.erase(ref.value); }

    // Calls the handler as the platform does for a registered combination: false when none is.
    bool press(std::uint16_t keyCode, std::uint32_t modifiers) { return send(keyCode, modifiers, true); }
    bool release(std::uint16_t keyCode, std::uint32_t modifiers) { return send(keyCode, modifiers, false); }
    // Delivers an id directly, registered or not.
    void deliver(std::uint32_t id, bool pressed);

    bool isRegistered(std::uint16_t keyCode, std::uint32_t modifiers) const;
    // The ids registered now, each once per registration, in id order.
    std::multiset<std::uint32_t> liveIds() const;
    std::size_t liveCount() const { return live_.size(); }
    std::optional<std::uint32_t> idOf(std::uint16_t keyCode, std::uint32_t modifiers) const;

    std::set<std::pair<std::uint16_t, std::uint32_t>> taken;
    bool hasHandler() const { return bool(handler_); }

private:
    bool send(std::uint16_t keyCode, std::uint32_t modifiers, bool pressed);
    Handler handler_;
    std::map<std::uint64_t, Registration> live_;
    std::uint64_t next_ = 1;
};

} // namespace veskaro::test
