#pragma once

#include <cstdlib>
#include <memory>

namespace veskaro::platform::linux_impl {

// Ownership of a handle from a C library (xcb, xkbcommon, GLib, libatspi, PulseAudio, FFmpeg, ...):
// `Release` is the library's function that frees that kind of handle. An empty handle is never
// released, so functions that refuse null are safe here.
template <auto Release> struct ReleaseWith {
    template <class T> void operator()(T* handle) const
    {
        if (handle)
            Release(handle);
    }
};
template <class T, auto Release> using CHandle = std::unique_ptr<T, ReleaseWith<Release>>;

inline void freeMalloced(void* memory) { std::free(memory); }
// Memory a C library allocated with malloc: xcb replies, events and errors among them.
template <class T> using Malloced = CHandle<T, freeMalloced>;

} // namespace veskaro::platform::linux_impl
