#pragma once

#include "platform/Installed.h"

#include <string>

namespace veskaro::platform {

// Named system sounds ("Tink", "Pop", "Basso", ...).
class SystemSounds {
public:
    virtual ~SystemSounds() = default;
    // Starts the sound and returns at once. False when the name is unknown or nothing can play.
    virtual bool play(const std::string& name) = 0;
};

inline SystemSounds& systemSounds() { return Installed<SystemSounds>::get(); }

} // namespace veskaro::platform
