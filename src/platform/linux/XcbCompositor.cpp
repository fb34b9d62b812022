#include "platform/linux/XcbCompositor.h"

#include <cstdlib>
#include <string>

namespace veskaro::platform::linux_impl {

bool XcbCompositor::isCompositing()
{
    if (!connection_ || !connection_->ok()) {
        if (!std::getenv("DISPLAY"))
            return false;
        connection_ = std::make_unique<XcbConnection>();
        xcb_screen_t* screen = connection_->screen();
        if (!screen)
            return false;
        // The screen's number is its place among the roots.
        int number = 0;
        for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection_->get())); it.rem && it.data != screen;
             xcb_screen_next(&it))
            ++number;
        selection_ = internAtom(connection_->get(), "_NET_WM_CM_S" + std::to_string(number));
    }
    if (selection_ == XCB_ATOM_NONE)
        return false;
    xcb_connection_t* c = connection_->get();
    XcbPtr<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection_), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

} // namespace veskaro::platform::linux_impl
