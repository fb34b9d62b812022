#include "ApplicationBus.h"

#include "Polling.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace veskaro::desktoptest {

namespace {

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

// A stand-in object on the bus: python-dbusmock, then the calls of its mock interface that give it its
// properties and methods, each repeated until the object answers.
std::unique_ptr<ChildProcess> mockObject(
    const std::string& address, const std::string& name, const std::string& path, const std::vector<std::string>& setup)
{
    auto mock = std::make_unique<ChildProcess>(
        std::vector<std::string> { VESKARO_SYSTEM_PYTHON, "-m", "dbusmock", name, path, name },
        std::vector<std::pair<std::string, std::string>> { { "DBUS_SESSION_BUS_ADDRESS", address } });
    for (const std::string& call : setup) {
        const std::string command = "DBUS_SESSION_BUS_ADDRESS=" + address + " dbus-send --session --print-reply --dest="
            + name + " " + path + " org.freedesktop.DBus.Mock." + call + " >/dev/null 2>&1";
        EXPECT_TRUE(eventually([&] { return std::system(command.c_str()) == 0; })) << call;
    }
    return mock;
}

} // namespace

ApplicationBus::ApplicationBus(const std::string& name, bool trayHost)
    : quiet_(name)
{
    announcer_ = mockObject(address(), "org.a11y.Bus", "/org/a11y/bus",
        { "AddProperty string:org.a11y.Status string:IsEnabled variant:boolean:true",
            "AddMethod string:org.a11y.Bus string:GetAddress string: string:s string:\"ret = '"
                + sessionAccessibilityBus() + "'\"" });
    if (trayHost)
        watcher_ = mockObject(address(), "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
            { "AddProperty string:org.kde.StatusNotifierWatcher string:IsStatusNotifierHostRegistered "
              "variant:boolean:true",
                "AddMethod string:org.kde.StatusNotifierWatcher string:RegisterStatusNotifierItem string:s "
                "string: string:\"\"" });
}

} // namespace veskaro::desktoptest
