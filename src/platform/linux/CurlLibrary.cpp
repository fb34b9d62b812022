#include "platform/linux/CurlLibrary.h"

#include "platform/linux/Logging.h"
#include "platform/linux/RuntimeLibrary.h"

#include <cassert>
#include <mutex>

namespace veskaro::platform::linux_impl {

namespace {

const CurlLibrary* loaded = nullptr;

} // namespace

const CurlLibrary* loadCurl()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static RuntimeLibrary library({ "libcurl.so.4" }, logHttp);
        static CurlLibrary functions;
#define VESKARO_CURL_RESOLVE(name) library.resolve(functions.name, #name);
        VESKARO_CURL_FUNCTIONS(VESKARO_CURL_RESOLVE)
#undef VESKARO_CURL_RESOLVE
        if (library.ok() && functions.curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK)
            loaded = &functions;
    });
    return loaded;
}

const CurlLibrary& curl()
{
    assert(loaded && "libcurl used before loadCurl() answered it");
    return *loaded;
}

} // namespace veskaro::platform::linux_impl
