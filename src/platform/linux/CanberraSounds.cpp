#include "platform/linux/CanberraSounds.h"

#include <canberra.h>

#include <map>

namespace veskaro::platform::linux_impl {

std::optional<std::string> soundThemeId(const std::string& name)
{
    static const std::map<std::string, std::string> ids {
        { "Tink", "message-new-instant" },
        { "Pop", "audio-volume-change" },
        { "Basso", "dialog-error" },
    };
    auto found = ids.find(name);
    if (found == ids.end())
        return std::nullopt;
    return found->second;
}

CanberraSounds::CanberraSounds() = default;

CanberraSounds::~CanberraSounds()
{
    if (context_)
        ca_context_destroy(context_);
}

bool CanberraSounds::play(const std::string& name)
{
    std::optional<std::string> id = soundThemeId(name);
    if (!id)
        return false;
    if (!opened_) {
        opened_ = true;
        if (ca_context_create(&context_) != CA_SUCCESS) {
            context_ = nullptr;
            return false;
        }
        ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "VESKARO Voice", CA_PROP_CANBERRA_XDG_THEME_NAME,
            "freedesktop", nullptr);
        if (ca_context_open(context_) != CA_SUCCESS) {
            ca_context_destroy(context_);
            context_ = nullptr;
        }
    }
    if (!context_)
        return false;
    return ca_context_play(context_, 0, CA_PROP_EVENT_ID, id->c_str(), nullptr) == CA_SUCCESS;
}

} // namespace veskaro::platform::linux_impl
