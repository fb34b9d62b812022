#include "platform/linux/PulseLibrary.h"

#include "platform/linux/Logging.h"
#include "platform/linux/RuntimeLibrary.h"

#include <cassert>
#include <mutex>

namespace veskaro::platform::linux_impl {

namespace {

const PulseLibrary* loaded = nullptr;

} // namespace

const PulseLibrary* loadPulse()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static RuntimeLibrary library({ "libpulse.so.0" }, logAudio);
        static PulseLibrary functions;
#define VESKARO_PULSE_RESOLVE(name) library.resolve(functions.name, #name);
        VESKARO_PULSE_FUNCTIONS(VESKARO_PULSE_RESOLVE)
#undef VESKARO_PULSE_RESOLVE
        if (library.ok())
            loaded = &functions;
    });
    return loaded;
}

const PulseLibrary& pulse()
{
    assert(loaded && "libpulse used before loadPulse() answered it");
    return *loaded;
}

} // namespace veskaro::platform::linux_impl
