#pragma once

#include "platform/linux/CHandle.h"

#include <xcb/xcb.h>

#include <chrono>
#include <string>
#include <string_view>

namespace veskaro::platform::linux_impl {

// An xcb reply, event or error: malloc'ed by xcb, freed by its owner.
template <class T> using XcbPtr = Malloced<T>;

// One connection to the X server of $DISPLAY (or of `display`), closed by its owner. Broken when the
// display cannot be opened (xcb then hands out a connection in the error state, which is still ours to
// close).
class XcbConnection {
public:
    explicit XcbConnection(const char* display = nullptr)
        : connection_(xcb_connect(display, &screenNumber_))
    {
    }
    ~XcbConnection() { xcb_disconnect(connection_); }
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    xcb_connection_t* get() const { return connection_; }
    bool ok() const { return connection_ && !xcb_connection_has_error(connection_); }
    // The default screen, or null on a broken connection.
    xcb_screen_t* screen() const;
    xcb_window_t root() const
    {
        auto* s = screen();
        return s ? s->root : xcb_window_t(XCB_WINDOW_NONE);
    }

private:
    int screenNumber_ = 0;
    xcb_connection_t* connection_;
};

xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name, bool onlyIfExists = false);
std::string atomName(xcb_connection_t* connection, xcb_atom_t atom);
// True when the request (made with an _checked call) succeeded.
bool succeeded(xcb_connection_t* connection, xcb_void_cookie_t cookie);
bool hasExtension(xcb_connection_t* connection, const char* name);

// Waits until the connection has an event or the deadline passes; the event, or nothing.
XcbPtr<xcb_generic_event_t> waitForEvent(xcb_connection_t* connection, std::chrono::steady_clock::time_point deadline);

// Waits for the first event of `responseType` that `matches` accepts, dropping the others on the way;
// nothing when none came before the deadline.
template <class Event, class Match>
XcbPtr<xcb_generic_event_t> waitForMatching(xcb_connection_t* connection,
    std::chrono::steady_clock::time_point deadline, std::uint8_t responseType, Match matches)
{
    while (auto event = waitForEvent(connection, deadline))
        if ((event->response_type & 0x7f) == responseType && matches(*reinterpret_cast<const Event*>(event.get())))
            return event;
    return nullptr;
}

} // namespace veskaro::platform::linux_impl
