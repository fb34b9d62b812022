#include "support/FakeHotKeys.h"

namespace veskaro::test {

std::optional<platform::HotKeyRef> FakeHotKeys::registerHotKey(
    platform::MacKeyCode keyCode, std::uint32_t carbonModifiers, platform::HotKeyID hotKey)
{
    if (taken.count({ keyCode.value, carbonModifiers }) || isRegistered(keyCode.value, carbonModifiers))
        return std::nullopt;
    platform::HotKeyRef ref { next_++ };
    live_[ref.value] = Registration { keyCode.value, carbonModifiers, hotKey };
    return ref;
}

bool FakeHotKeys::isRegistered(std::uint16_t keyCode, std::uint32_t modifiers) const
{
    return idOf(keyCode, modifiers).has_value();
}

std::optional<std::uint32_t> FakeHotKeys::idOf(std::uint16_t keyCode, std::uint32_t modifiers) const
{
    for (const auto& [ref, registration] : live_)
        if (registration.keyCode == keyCode && registration.modifiers == modifiers)
            return registration.hotKey.id;
    return std::nullopt;
}

std::multiset<std::uint32_t> FakeHotKeys::liveIds() const
{
    std::multiset<std::uint32_t> ids;
    for (const auto& [ref, registration] : live_)
        ids.insert(registration.hotKey.id);
    return ids;
}

bool FakeHotKeys::send(std::uint16_t keyCode, std::uint32_t modifiers, bool pressed)
{
    for (const auto& [ref, registration] : live_)
        if (registration.keyCode == keyCode && registration.modifiers == modifiers) {
            if (handler_)
                handler_(registration.hotKey, pressed);
            return true;
        }
    return false;
}

void FakeHotKeys::deliver(std::uint32_t id, bool pressed)
{
    if (handler_)
        handler_(platform::HotKeyID { 0, id }, pressed);
}

} // namespace veskaro::test
