#pragma once

#include "platform/Installed.h"

#include <cstdint>
#include <functional>

namespace veskaro::platform {

// The desktop's accessibility preference for less motion. Main thread; observers are called there.
class MotionPreference {
public:
    virtual ~MotionPreference() = default;
    // True while the user asks for less motion; false where the desktop has no such setting.
    virtual bool reduceMotion() const = 0;
    // `changed` runs after each change of the setting, until the token is removed.
    virtual std::uint64_t addObserver(std::function<void()> changed) = 0;
    // Unknown or already removed tokens are ignored.
    virtual void removeObserver(std::uint64_t token) = 0;
};

// The preference, read now; no motion is reduced where none is installed.
inline bool reduceMotion()
{
    return Installed<MotionPreference>::available() && Installed<MotionPreference>::get().reduceMotion();
}

} // namespace veskaro::platform
