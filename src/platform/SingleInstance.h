#pragma once

#include "platform/Installed.h"

#include <functional>

namespace veskaro::platform {

// One running instance per user session.
class SingleInstance {
public:
    virtual ~SingleInstance() = default;
    // True when this process is now the instance; later launches then call onReopen on the main queue.
    // False when another instance runs: it has been asked to reopen and this process should end. When
    // the session offers no way to tell, answers true.
    virtual bool claim(std::function<void()> onReopen) = 0;
};

inline SingleInstance& singleInstance() { return Installed<SingleInstance>::get(); }

} // namespace veskaro::platform
