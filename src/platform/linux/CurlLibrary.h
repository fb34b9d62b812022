#pragma once

// Plain functions, not the type-checking macros: they are called through the table below.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

namespace veskaro::platform::linux_impl {

// The libcurl functions the HTTP client uses.
#define VESKARO_CURL_FUNCTIONS(F)                                                                                      \
    F(curl_global_init)                                                                                                \
    F(curl_free)                                                                                                       \
    F(curl_url)                                                                                                        \
    F(curl_url_set)                                                                                                    \
    F(curl_url_get)                                                                                                    \
    F(curl_url_cleanup)                                                                                                \
    F(curl_slist_append)                                                                                               \
    F(curl_slist_free_all)                                                                                             \
    F(curl_easy_init)                                                                                                  \
    F(curl_easy_cleanup)                                                                                               \
    F(curl_easy_setopt)                                                                                                \
    F(curl_easy_getinfo)                                                                                               \
    F(curl_multi_init)                                                                                                 \
    F(curl_multi_cleanup)                                                                                              \
    F(curl_multi_add_handle)                                                                                           \
    F(curl_multi_remove_handle)                                                                                        \
    F(curl_multi_perform)                                                                                              \
    F(curl_multi_info_read)                                                                                            \
    F(curl_multi_timeout)                                                                                              \
    F(curl_multi_poll)                                                                                                 \
    F(curl_multi_wakeup)

// libcurl, loaded on first use (see RuntimeLibrary) and initialised: `curl().curl_easy_init()`.
struct CurlLibrary {
#define VESKARO_CURL_POINTER(name) decltype(&::name) name = nullptr;
    VESKARO_CURL_FUNCTIONS(VESKARO_CURL_POINTER)
#undef VESKARO_CURL_POINTER
};

// Loads libcurl the first time (call it off the main thread); null when it is not installed.
// Thread-safe.
const CurlLibrary* loadCurl();
// The loaded library, for code that only runs once loadCurl() has answered it.
const CurlLibrary& curl();

} // namespace veskaro::platform::linux_impl
