#include "platform/linux/RuntimeLibrary.h"

#include <dlfcn.h>

namespace veskaro::platform::linux_impl {

RuntimeLibrary::RuntimeLibrary(std::initializer_list<std::string> sonames, Category log)
    : log_(log)
{
    for (const auto& soname : sonames) {
        // Everything resolved now, on the loading thread, rather than later by whoever calls first.
        void* handle = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            qCWarning(log_).noquote() << "cannot load" << soname.c_str() << ":" << ::dlerror();
            ok_ = false;
            continue;
        }
        handles_.push_back(handle);
    }
}

void* RuntimeLibrary::find(const char* name) const
{
    for (void* handle : handles_)
        if (void* symbol = ::dlsym(handle, name))
            return symbol;
    qCWarning(log_) << "missing function" << name;
    return nullptr;
}

} // namespace veskaro::platform::linux_impl
