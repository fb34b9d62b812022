#include "RealApplication.h"

#include <xcb/xtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace veskaro::desktoptest {

using namespace std::chrono_literals;
using platform::linux_impl::internAtom;
using platform::linux_impl::XcbPtr;

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    return condition();
}

void XSession::fake(std::uint8_t type, std::uint8_t detail, int x, int y)
{
    xcb_connection_t* c = x_.get();
    XcbPtr<xcb_generic_error_t> error(xcb_request_check(c,
        xcb_test_fake_input_checked(
            c, type, detail, XCB_CURRENT_TIME, x_.screen()->root, std::int16_t(x), std::int16_t(y), 0)));
    EXPECT_FALSE(error) << "XTest refused an event";
}

void XSession::press(std::initializer_list<std::uint8_t> keys, std::chrono::milliseconds hold)
{
    for (auto key : keys)
        keyDown(key);
    std::this_thread::sleep_for(hold);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
        keyUp(*it);
}

void XSession::type(std::initializer_list<std::uint8_t> keys)
{
    for (auto key : keys) {
        keyDown(key);
        keyUp(key);
    }
}

void XSession::click(int x, int y, std::uint8_t button)
{
    moveTo(x, y);
    fake(XCB_BUTTON_PRESS, button, 0, 0);
    fake(XCB_BUTTON_RELEASE, button, 0, 0);
}

bool XSession::grabbedElsewhere(std::uint8_t key, std::uint16_t modifiers)
{
    xcb_window_t root = x_.screen()->root;
    xcb_connection_t* c = x_.get();
    auto cookie = xcb_grab_key_checked(c, 1, root, modifiers, key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    if (XcbPtr<xcb_generic_error_t>(xcb_request_check(c, cookie)))
        return true;
    xcb_ungrab_key(c, key, root, modifiers);
    xcb_flush(c);
    return false;
}

std::uint32_t XSession::pixel(int x, int y)
{
    xcb_connection_t* c = x_.get();
    XcbPtr<xcb_get_image_reply_t> image(xcb_get_image_reply(c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, x_.screen()->root, std::int16_t(x), std::int16_t(y), 1, 1, ~0u),
        nullptr));
    if (!image || xcb_get_image_data_length(image.get()) < 4)
        return 0;
    const std::uint8_t* bgra = xcb_get_image_data(image.get());
    return std::uint32_t(bgra[2]) << 16 | std::uint32_t(bgra[1]) << 8 | bgra[0];
}

xcb_window_t XSession::activeWindow()
{
    xcb_connection_t* c = x_.get();
    XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(c,
        xcb_get_property(c, 0, x_.screen()->root, internAtom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) < 4)
        return XCB_WINDOW_NONE;
    return *static_cast<xcb_window_t*>(xcb_get_property_value(reply.get()));
}

bool XSession::overrideRedirect(xcb_window_t window)
{
    xcb_connection_t* c = x_.get();
    XcbPtr<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return reply && reply->override_redirect;
}

std::vector<xcb_window_t> XSession::stacking()
{
    xcb_connection_t* c = x_.get();
    XcbPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, x_.screen()->root), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return { children, children + xcb_query_tree_children_length(tree.get()) };
}

xcb_window_t XSession::topLevel(xcb_window_t window)
{
    xcb_connection_t* c = x_.get();
    for (;;) {
        XcbPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree || tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
}

std::optional<XSession::Frame> XSession::floatingWindow(const std::string& instance, xcb_window_t* id)
{
    xcb_connection_t* c = x_.get();
    const xcb_atom_t type = internAtom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t tooltip = internAtom(c, "_NET_WM_WINDOW_TYPE_TOOLTIP");
    for (xcb_window_t window : stacking()) {
        XcbPtr<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        if (!attributes || !attributes->override_redirect || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        XcbPtr<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr));
        if (!wmClass)
            continue;
        const char* value = static_cast<const char*>(xcb_get_property_value(wmClass.get()));
        const std::string classes(value, std::size_t(xcb_get_property_value_length(wmClass.get())));
        if (classes.substr(0, classes.find('\0')) != instance)
            continue;
        XcbPtr<xcb_get_property_reply_t> types(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, type, XCB_ATOM_ATOM, 0, 8), nullptr));
        if (types && xcb_get_property_value_length(types.get()) >= 4
            && *static_cast<xcb_atom_t*>(xcb_get_property_value(types.get())) == tooltip)
            continue;
        XcbPtr<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
        if (!geometry)
            continue;
        if (id)
            *id = window;
        return Frame { geometry->x, geometry->y, geometry->width, geometry->height };
    }
    return std::nullopt;
}

ApplicationBus::ApplicationBus()
{
    std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string socket = runtime + "/main-road-bus";
    std::string config = runtime + "/main-road-bus.conf";
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:path=" << socket
                          << "</listen><policy context=\"default\"><allow send_destination=\"*\"/>"
                             "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>";
    address = "unix:path=" + socket;
    daemon = std::make_unique<ChildProcess>(
        std::vector<std::string> { "dbus-daemon", "--nofork", "--config-file=" + config });
    eventually([&] { return std::filesystem::exists(socket); }, 10s);
    announcer = std::make_unique<ChildProcess>(std::vector<std::string> { VESKARO_SYSTEM_PYTHON, "-m", "dbusmock",
                                                   "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus" },
        std::vector<std::pair<std::string, std::string>> { { "DBUS_SESSION_BUS_ADDRESS", address } });
    std::string send = "DBUS_SESSION_BUS_ADDRESS=" + address + " dbus-send --session --print-reply"
        + " --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Mock.";
    std::string accessibilityBus = readAccessibilityBusAddress();
    eventually(
        [&] {
            return std::system((send
                       + "AddProperty string:org.a11y.Status string:IsEnabled "
                         "variant:boolean:true >/dev/null 2>&1")
                                   .c_str())
                == 0;
        },
        10s);
    std::system((send
        + "AddMethod string:org.a11y.Bus string:GetAddress string: string:s "
          "string:\"ret = '"
        + accessibilityBus + "'\" >/dev/null 2>&1")
                    .c_str());
}

std::string ApplicationBus::readAccessibilityBusAddress()
{
    std::string file = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/a11y-address";
    std::system(("dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus "
                 "org.a11y.Bus.GetAddress > "
        + file)
                    .c_str());
    std::string address;
    std::ifstream(file) >> address;
    return address;
}

void RealApplication::SetUp()
{
    ASSERT_TRUE(std::getenv("DISPLAY") && std::getenv("XDG_RUNTIME_DIR")) << "run inside scripts/desktop-session";
    service.script("/api/dictate", test::ScriptedAnswer::text(spoken));
    // A sound server whose default source is a tone: the recording has something in it.
    std::string pulseSocket = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/pulse/native";
    sound = std::make_unique<ChildProcess>(std::vector<std::string> { "pulseaudio", "-n", "--daemonize=no",
        "--exit-idle-time=-1", "--disable-shm=true", "-F", "/dev/null",
        "--load=module-native-protocol-unix auth-anonymous=1", "--load=module-sine-source rate=16000" });
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(pulseSocket); }, 10s));
    bus = std::make_unique<ApplicationBus>();
    app = std::make_unique<ChildProcess>(std::vector<std::string> { VESKARO_EXECUTABLE },
        std::vector<std::pair<std::string, std::string>> {
            { "VESKARO_API_BASE", service.baseUrl() }, { "DBUS_SESSION_BUS_ADDRESS", bus->address } });
    ASSERT_TRUE(eventually([&] { return x.grabbedElsewhere(keyD, controlAlt); }, 20s)) << "⌃⌥D not grabbed";
    // The entry opens after the application's own windows, so that it has the focus.
    std::this_thread::sleep_for(1s);
    window = std::make_unique<ChildProcess>(fieldWindow("gtk entry"));
    ASSERT_TRUE(window->waitFor("focused", 20s));
}

void RealApplication::dictate()
{
    x.press({ controlL, altL, keyD }, 1200ms);
    ASSERT_EQ(waitForFieldText(*window, "gtk entry", spoken, 20s), spoken)
        << "dictation requests the service saw: " << service.received("/api/dictate").size();
}

std::string RealApplication::storedSettings() const
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::ifstream file(std::string(config ? config : "") + "/veskaro-voice/defaults.json");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace veskaro::desktoptest
