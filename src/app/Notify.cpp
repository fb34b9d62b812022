#include "app/Notify.h"

#include "config/ConfigStore.h"
#include "platform/SystemSounds.h"
#include "platform/UserNotifications.h"

namespace veskaro {

void notify(const std::string& title, const std::string& body) { platform::userNotifications().deliver(title, body); }

void playSound(const std::string& name)
{
    if (ConfigStore::playSounds())
        platform::systemSounds().play(name);
}

} // namespace veskaro
