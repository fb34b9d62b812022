#pragma once

#include <QLoggingCategory>

#include <initializer_list>
#include <string>
#include <vector>

namespace veskaro::platform::linux_impl {

// A system library loaded when it is first needed instead of when the process starts. FFmpeg and
// libcurl bring over a hundred libraries with them; mapping and relocating those at exec time made
// the start take twice as long. Loaded once, never unloaded; its functions are resolved up front.
class RuntimeLibrary {
public:
    using Category = const QLoggingCategory& (*)();
    // Loads the libraries, in order (each may need the ones before it); what fails is logged there.
    RuntimeLibrary(std::initializer_list<std::string> sonames, Category log);
    RuntimeLibrary(const RuntimeLibrary&) = delete;
    RuntimeLibrary& operator=(const RuntimeLibrary&) = delete;

    // False when one of the libraries could not be loaded or a function was missing.
    bool ok() const { return ok_; }

    // Sets `function` to the one of that name; a missing function makes the library unusable.
    template <class Function> void resolve(Function*& function, const char* name)
    {
        function = reinterpret_cast<Function*>(find(name));
        ok_ = ok_ && function;
    }

private:
    void* find(const char* name) const;

    Category log_;
    std::vector<void*> handles_;
    bool ok_ = true;
};

} // namespace veskaro::platform::linux_impl
