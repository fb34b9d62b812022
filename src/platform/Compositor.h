#pragma once

#include "platform/Installed.h"

namespace veskaro::platform {

// Whether a compositing manager blends the windows of the screen. With one, translucent pixels,
// painted shadows and window opacity show as painted; without one a window shows its pixels as they
// are (transparent ones as black) and only its shape decides what it covers. Main thread.
class Compositor {
public:
    virtual ~Compositor() = default;
    // Asked afresh each time: a compositor may start or stop while the application runs.
    virtual bool isCompositing() = 0;
};

// Without an installed answer, the screen counts as composited.
inline bool isCompositing()
{
    return !Installed<Compositor>::available() || Installed<Compositor>::get().isCompositing();
}

} // namespace veskaro::platform
