#pragma once

#include <cassert>

namespace veskaro::platform {

// The one implementation of a capability the process uses. main() installs the Linux ones; tests
// install fakes for the length of a test (ScopedInstall in tests/support).
template <class T> class Installed {
public:
    static T& get()
    {
        assert(instance_ && "platform capability used before it was installed");
        return *instance_;
    }
    static bool available() { return instance_ != nullptr; }
    static T* set(T* implementation)
    {
        T* previous = instance_;
        instance_ = implementation;
        return previous;
    }

private:
    static inline T* instance_ = nullptr;
};

} // namespace veskaro::platform
