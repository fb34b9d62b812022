#include "platform/linux/HotKeyGrabs.h"

namespace veskaro::platform::linux_impl {

void HotKeyGrabs::add(std::uint8_t keycode, std::uint16_t modifiers) { ++grabs_[{ keycode, modifiers }]; }

void HotKeyGrabs::remove(std::uint8_t keycode, std::uint16_t modifiers)
{
    auto found = grabs_.find({ keycode, modifiers });
    if (found != grabs_.end() && --found->second == 0)
        grabs_.erase(found);
}

bool HotKeyGrabs::contains(std::uint8_t keycode, std::uint16_t modifiers) const
{
    return grabs_.contains({ keycode, modifiers });
}

HotKeyGrabs& hotKeyGrabs()
{
    static HotKeyGrabs grabs;
    return grabs;
}

} // namespace veskaro::platform::linux_impl
