#include "DesktopApplication.h"

#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace veskaro::desktoptest {

namespace {

using namespace std::chrono_literals;
using platform::linux_impl::XcbPtr;

std::string sessionAccessibilityBus()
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

// A mocked D-Bus object on the bus: `dbus-send` calls of its mock interface, until one succeeds.
bool mock(const std::string& address, const std::string& name, const std::string& path, const std::string& call)
{
    const std::string command = "DBUS_SESSION_BUS_ADDRESS=" + address + " dbus-send --session --print-reply --dest="
        + name + " " + path + " org.freedesktop.DBus.Mock." + call + " >/dev/null 2>&1";
    return eventually([&] { return std::system(command.c_str()) == 0; }, 10s);
}

} // namespace

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    return condition();
}

void Keyboard::press(std::initializer_list<std::uint8_t> keys, std::chrono::milliseconds hold)
{
    for (auto key : keys)
        down(key);
    std::this_thread::sleep_for(hold);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
        up(*it);
}

void Keyboard::down(std::uint8_t key) { fake(XCB_KEY_PRESS, key); }

void Keyboard::up(std::uint8_t key) { fake(XCB_KEY_RELEASE, key); }

bool Keyboard::grabbedElsewhere(std::uint8_t key, std::uint16_t modifiers)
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

void Keyboard::fake(std::uint8_t type, std::uint8_t key)
{
    xcb_connection_t* c = x_.get();
    XcbPtr<xcb_generic_error_t> error(
        xcb_request_check(c, xcb_test_fake_input_checked(c, type, key, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0)));
    EXPECT_FALSE(error) << "XTest refused a key";
}

std::unique_ptr<ChildProcess> startSineMicrophone()
{
    const std::string socket = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/pulse/native";
    auto sound = std::make_unique<ChildProcess>(std::vector<std::string> { "pulseaudio", "-n", "--daemonize=no",
        "--exit-idle-time=-1", "--disable-shm=true", "-F", "/dev/null",
        "--load=module-native-protocol-unix auth-anonymous=1", "--load=module-sine-source rate=16000" });
    if (!eventually([&] { return std::filesystem::exists(socket); }, 10s))
        return nullptr;
    return sound;
}

ApplicationBus::ApplicationBus(const std::string& name, bool trayHost)
{
    std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string socket = runtime + "/" + name;
    std::string config = runtime + "/" + name + ".conf";
    std::filesystem::remove(socket);
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:path=" << socket
                          << "</listen><policy context=\"default\"><allow send_destination=\"*\"/>"
                             "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>";
    address = "unix:path=" + socket;
    daemon = std::make_unique<ChildProcess>(
        std::vector<std::string> { "dbus-daemon", "--nofork", "--config-file=" + config });
    eventually([&] { return std::filesystem::exists(socket); }, 10s);
    const std::vector<std::pair<std::string, std::string>> onBus { { "DBUS_SESSION_BUS_ADDRESS", address } };
    announcer = std::make_unique<ChildProcess>(std::vector<std::string> { VESKARO_SYSTEM_PYTHON, "-m", "dbusmock",
                                                   "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus" },
        onBus);
    const std::string accessibilityBus = sessionAccessibilityBus();
    mock(address, "org.a11y.Bus", "/org/a11y/bus",
        "AddProperty string:org.a11y.Status string:IsEnabled variant:boolean:true");
    mock(address, "org.a11y.Bus", "/org/a11y/bus",
        "AddMethod string:org.a11y.Bus string:GetAddress string: string:s string:\"ret = '" + accessibilityBus + "'\"");
    if (!trayHost)
        return;
    watcher = std::make_unique<ChildProcess>(
        std::vector<std::string> { VESKARO_SYSTEM_PYTHON, "-m", "dbusmock", "org.kde.StatusNotifierWatcher",
            "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher" },
        onBus);
    mock(address, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
        "AddProperty string:org.kde.StatusNotifierWatcher string:IsStatusNotifierHostRegistered variant:boolean:true");
    mock(address, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
        "AddProperty string:org.kde.StatusNotifierWatcher string:ProtocolVersion variant:int32:0");
    mock(address, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
        "AddMethod string:org.kde.StatusNotifierWatcher string:RegisterStatusNotifierItem string:s string: "
        "string:\"\"");
}

} // namespace veskaro::desktoptest
