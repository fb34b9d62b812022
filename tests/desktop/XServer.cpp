#include "XServer.h"

#include "Polling.h"

#include <gtest/gtest.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <thread>

namespace veskaro::desktoptest {

using platform::linux_impl::XcbPtr;

bool XServer::key(std::uint8_t keycode, bool down)
{
    auto cookie = xcb_test_fake_input_checked(
        connection(), down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    return platform::linux_impl::succeeded(connection(), cookie);
}

void XServer::chord(std::initializer_list<std::uint8_t> keys, std::chrono::milliseconds hold)
{
    for (auto k : keys)
        EXPECT_TRUE(key(k, true)) << "XTest refused a key";
    std::this_thread::sleep_for(hold);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
        EXPECT_TRUE(key(*it, false)) << "XTest refused a key";
}

void XServer::movePointer(int x, int y)
{
    xcb_test_fake_input(
        connection(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root(), std::int16_t(x), std::int16_t(y), 0);
    xcb_flush(connection());
}

bool XServer::button(std::uint8_t button, bool down)
{
    auto cookie = xcb_test_fake_input_checked(
        connection(), down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    return platform::linux_impl::succeeded(connection(), cookie);
}

void XServer::click(int x, int y, std::uint8_t which)
{
    movePointer(x, y);
    button(which, true);
    button(which, false);
}

bool XServer::grab(std::uint8_t keycode, std::uint16_t modifiers)
{
    auto cookie
        = xcb_grab_key_checked(connection(), 1, root(), modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    return platform::linux_impl::succeeded(connection(), cookie);
}

void XServer::ungrab(std::uint8_t keycode, std::uint16_t modifiers)
{
    xcb_ungrab_key(connection(), keycode, root(), modifiers);
    xcb_flush(connection());
}

// The grab and its undoing go in one write, so that the server handles them back to back: no other
// client's grab can come between them and be refused because of the probe.
bool XServer::grabbedElsewhere(std::uint8_t keycode, std::uint16_t modifiers)
{
    auto cookie
        = xcb_grab_key_checked(connection(), 1, root(), modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_ungrab_key(connection(), keycode, root(), modifiers);
    return !platform::linux_impl::succeeded(connection(), cookie);
}

bool XServer::startedWithGrab(pid_t pid, std::uint8_t keycode, std::uint16_t modifiers, std::chrono::milliseconds limit)
{
    return eventually([&] { return showsWindowOf(pid) && grabbedElsewhere(keycode, modifiers); }, limit, Events::leave);
}

std::optional<ScreenImage> XServer::capture(int x, int y, int width, int height)
{
    XcbPtr<xcb_get_image_reply_t> reply(xcb_get_image_reply(connection(),
        xcb_get_image(connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, root(), std::int16_t(x), std::int16_t(y),
            std::uint16_t(width), std::uint16_t(height), ~0u),
        nullptr));
    if (!reply || reply->depth != 24)
        return std::nullopt;
    const std::uint8_t* data = xcb_get_image_data(reply.get());
    int length = xcb_get_image_data_length(reply.get());
    if (length < width * height * 4)
        return std::nullopt;
    ScreenImage image { x, y, width, height, {} };
    image.pixels.reserve(std::size_t(width) * std::size_t(height));
    for (int i = 0; i < width * height; ++i)
        image.pixels.push_back(
            (std::uint32_t(data[4 * i + 2]) << 16) | (std::uint32_t(data[4 * i + 1]) << 8) | data[4 * i]);
    return image;
}

std::vector<XServer::Window> XServer::mappedWindows()
{
    std::vector<Window> windows;
    xcb_connection_t* c = connection();
    XcbPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root()), nullptr));
    if (!tree)
        return windows;
    xcb_atom_t typeAtom = platform::linux_impl::internAtom(c, "_NET_WM_WINDOW_TYPE");
    xcb_atom_t pidAtom = platform::linux_impl::internAtom(c, "_NET_WM_PID");
    xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        xcb_window_t id = children[i];
        XcbPtr<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        XcbPtr<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
        if (!geometry)
            continue;
        Window window { id, geometry->x, geometry->y, geometry->width, geometry->height,
            bool(attributes->override_redirect), {}, {}, {} };
        XcbPtr<xcb_get_property_reply_t> wmClass(
            xcb_get_property_reply(c, xcb_get_property(c, 0, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
        if (wmClass) {
            // "instance\0class\0"
            std::string both(static_cast<const char*>(xcb_get_property_value(wmClass.get())),
                std::size_t(xcb_get_property_value_length(wmClass.get())));
            auto split = both.find('\0');
            if (split != std::string::npos)
                window.windowClass = both.substr(split + 1, both.find('\0', split + 1) - split - 1);
        }
        XcbPtr<xcb_get_property_reply_t> types(
            xcb_get_property_reply(c, xcb_get_property(c, 0, id, typeAtom, XCB_ATOM_ATOM, 0, 32), nullptr));
        if (types && types->format == 32) {
            auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(types.get()));
            for (int t = 0; t < xcb_get_property_value_length(types.get()) / 4; ++t)
                window.types.push_back(platform::linux_impl::atomName(c, atoms[t]));
        }
        XcbPtr<xcb_get_property_reply_t> pid(
            xcb_get_property_reply(c, xcb_get_property(c, 0, id, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) == 4)
            window.pid = *static_cast<const std::uint32_t*>(xcb_get_property_value(pid.get()));
        windows.push_back(std::move(window));
    }
    return windows;
}

xcb_window_t XServer::activeWindow()
{
    xcb_connection_t* c = connection();
    XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(c,
        xcb_get_property(
            c, 0, root(), platform::linux_impl::internAtom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

bool XServer::focusInActiveWindow()
{
    xcb_connection_t* c = connection();
    const xcb_window_t active = activeWindow();
    XcbPtr<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (active == XCB_WINDOW_NONE || !focus)
        return false;
    for (xcb_window_t window = focus->focus; window != XCB_WINDOW_NONE && window != root();) {
        if (window == active)
            return true;
        XcbPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        window = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
    }
    return false;
}

std::vector<xcb_window_t> XServer::managedWindowsOf(pid_t pid)
{
    xcb_connection_t* c = connection();
    const auto property = [&](xcb_window_t window, const char* name, xcb_atom_t type) {
        return XcbPtr<xcb_get_property_reply_t>(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, platform::linux_impl::internAtom(c, name), type, 0, 1024), nullptr));
    };
    std::vector<xcb_window_t> found;
    auto clients = property(root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
    if (!clients)
        return found;
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(clients.get()));
    const int count = xcb_get_property_value_length(clients.get()) / 4;
    for (int i = 0; i < count; ++i) {
        auto owner = property(windows[i], "_NET_WM_PID", XCB_ATOM_CARDINAL);
        if (owner && xcb_get_property_value_length(owner.get()) == 4
            && *static_cast<const std::uint32_t*>(xcb_get_property_value(owner.get())) == std::uint32_t(pid))
            found.push_back(windows[i]);
    }
    return found;
}

bool XServer::closeWindowsOf(pid_t pid)
{
    xcb_connection_t* c = connection();
    const std::vector<xcb_window_t> windows = managedWindowsOf(pid);
    for (xcb_window_t window : windows) {
        xcb_client_message_event_t close {};
        close.response_type = XCB_CLIENT_MESSAGE;
        close.format = 32;
        close.window = window;
        close.type = platform::linux_impl::internAtom(c, "_NET_CLOSE_WINDOW");
        close.data.data32[0] = XCB_CURRENT_TIME;
        close.data.data32[1] = 2; // from the user's own tool
        xcb_send_event(c, 0, root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&close));
    }
    xcb_flush(c);
    return !windows.empty();
}

bool XServer::showsWindowOf(pid_t pid)
{
    auto windows = mappedWindows();
    return std::any_of(
        windows.begin(), windows.end(), [&](const Window& window) { return window.pid == std::uint32_t(pid); });
}

} // namespace veskaro::desktoptest
