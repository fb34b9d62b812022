#include "platform/linux/XcbUtil.h"

#include <cstring>
#include <poll.h>

namespace veskaro::platform::linux_impl {

xcb_screen_t* XcbConnection::screen() const
{
    if (!ok())
        return nullptr;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber_ && it.rem; ++i)
        xcb_screen_next(&it);
    return it.rem ? it.data : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name, bool onlyIfExists)
{
    auto cookie = xcb_intern_atom(connection, onlyIfExists, std::uint16_t(name.size()), name.data());
    XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::string atomName(xcb_connection_t* connection, xcb_atom_t atom)
{
    XcbPtr<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
    if (!reply)
        return {};
    return std::string(xcb_get_atom_name_name(reply.get()), std::size_t(xcb_get_atom_name_name_length(reply.get())));
}

bool succeeded(xcb_connection_t* connection, xcb_void_cookie_t cookie)
{
    XcbPtr<xcb_generic_error_t> error(xcb_request_check(connection, cookie));
    return !error && !xcb_connection_has_error(connection);
}

bool hasExtension(xcb_connection_t* connection, const char* name)
{
    auto cookie = xcb_query_extension(connection, std::uint16_t(std::strlen(name)), name);
    XcbPtr<xcb_query_extension_reply_t> reply(xcb_query_extension_reply(connection, cookie, nullptr));
    return reply && reply->present;
}

XcbPtr<xcb_generic_event_t> waitForEvent(xcb_connection_t* connection, std::chrono::steady_clock::time_point deadline)
{
    using namespace std::chrono;
    for (;;) {
        if (auto* event = xcb_poll_for_event(connection))
            return XcbPtr<xcb_generic_event_t>(event);
        if (xcb_connection_has_error(connection))
            return nullptr;
        auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0)
            return nullptr;
        pollfd descriptor { xcb_get_file_descriptor(connection), POLLIN, 0 };
        ::poll(&descriptor, 1, int(left));
    }
}

} // namespace veskaro::platform::linux_impl
