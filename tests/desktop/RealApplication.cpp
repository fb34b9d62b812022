#include "RealApplication.h"

#include "Polling.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace veskaro::desktoptest {

using namespace std::chrono_literals;
using namespace keycode;

ApplicationBus::ApplicationBus()
{
    address = quiet.address();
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
    sound = startSineSoundServer();
    bus = std::make_unique<ApplicationBus>();
    if (wantsTrayHost()) {
        trayHost = std::make_unique<ChildProcess>(
            std::vector<std::string> { VESKARO_SYSTEM_PYTHON, VESKARO_TRAY_AND_ALERTS },
            std::vector<std::pair<std::string, std::string>> { { "DBUS_SESSION_BUS_ADDRESS", bus->address } });
        ASSERT_EQ(trayHost->readLine(20s), "ready");
    }
    app = std::make_unique<ChildProcess>(std::vector<std::string> { VESKARO_EXECUTABLE },
        std::vector<std::pair<std::string, std::string>> {
            { "VESKARO_API_BASE", service.baseUrl() }, { "DBUS_SESSION_BUS_ADDRESS", bus->address } });
    ASSERT_TRUE(keyboard.startedWithGrab(app->pid(), keyD, controlAlt)) << "⌃⌥D not grabbed";
    // Fields open after the application's own windows, so that they have the focus.
    std::this_thread::sleep_for(1s);
    if (!openEntry)
        return;
    window = std::make_unique<ChildProcess>(fieldWindow("gtk entry"));
    ASSERT_TRUE(window->waitFor("focused", 20s));
}

void RealApplication::TearDown()
{
    if (trayHost)
        trayHost->send("quit");
}

std::string RealApplication::askTrayHost(const std::string& command)
{
    if (!trayHost)
        return "no tray host";
    trayHost->send(command);
    return trayHost->readLine(30s).value_or("no answer");
}

void RealApplication::dictate()
{
    keyboard.chord({ controlL, altL, keyD }, 1200ms);
    ASSERT_EQ(waitForFieldText(*window, "gtk entry", spoken, 20s), spoken)
        << "dictation requests the service saw: " << service.received("/api/dictate").size();
}

std::string RealApplication::storedSettings()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::ifstream file(std::string(config ? config : "") + "/veskaro-voice/defaults.json");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::optional<XServer::Window> RealApplication::floatingBar()
{
    for (const XServer::Window& candidate : keyboard.mappedWindows())
        if (candidate.pid == std::uint32_t(app->pid()) && candidate.overrideRedirect
            && std::find(candidate.types.begin(), candidate.types.end(), "_NET_WM_WINDOW_TYPE_TOOLTIP")
                == candidate.types.end())
            return candidate;
    return std::nullopt;
}

} // namespace veskaro::desktoptest
