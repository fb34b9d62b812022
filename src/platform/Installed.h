#pragma once

#include <cassert>

namespace veskaro::platform {

// The one implementation of a capability the process uses. The Linux platform object installs the real
// ones; tests install fakes for the length of a test.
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

// Installs an implementation for the lifetime of this object; what was installed before comes back.
template <class T> class ScopedInstall {
public:
    explicit ScopedInstall(T& implementation)
        : previous_(Installed<T>::set(&implementation))
    {
    }
    ~ScopedInstall() { Installed<T>::set(previous_); }
    ScopedInstall(const ScopedInstall&) = delete;
    ScopedInstall& operator=(const ScopedInstall&) = delete;

private:
    T* previous_;
};

} // namespace veskaro::platform
