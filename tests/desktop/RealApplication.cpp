#include "RealApplication.h"

#include "Polling.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace veskaro::desktoptest {

using namespace std::chrono_literals;
using namespace keycode;

void RealApplication::SetUp()
{
    ASSERT_TRUE(std::getenv("DISPLAY") && std::getenv("XDG_RUNTIME_DIR")) << "run inside scripts/desktop-session";
    service.script("/api/dictate", test::ScriptedAnswer::text(spoken));
    // A sound server whose default source is a tone: the recording has something in it.
    sound = startSineSoundServer();
    // A desktop with a tray: without one the application opens its settings window after start, which
    // would take the focus from the entry. A test's own tray host stands in for the watcher.
    bus = std::make_unique<ApplicationBus>("main-road-bus", !wantsTrayHost());
    if (wantsTrayHost()) {
        trayHost = std::make_unique<ChildProcess>(
            std::vector<std::string> { VESKARO_SYSTEM_PYTHON, VESKARO_TRAY_AND_ALERTS },
            std::vector<std::pair<std::string, std::string>> { { "DBUS_SESSION_BUS_ADDRESS", bus->address() } });
        ASSERT_EQ(trayHost->readLine(20s), "ready");
    }
    app = std::make_unique<ChildProcess>(std::vector<std::string> { VESKARO_EXECUTABLE },
        std::vector<std::pair<std::string, std::string>> {
            { "VESKARO_API_BASE", service.baseUrl() }, { "DBUS_SESSION_BUS_ADDRESS", bus->address() } });
    ASSERT_TRUE(keyboard.startedWithGrab(app->pid(), keyD, controlAlt)) << "⌃⌥D not grabbed";
    // Fields open once the application's start-up is over (its own windows shown), so that they have
    // the focus, and the first key is handled as it comes.
    ASSERT_TRUE(eventually([&] { return atRest(app->pid()); }, 20s, Events::leave))
        << "the application did not come to rest";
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

bool RealApplication::insertionConfirmed(std::chrono::milliseconds limit)
{
    // The success colour (0.17, 0.57, 0.36) of the check mark, also where it is blended into the bar.
    auto green = [](std::uint32_t rgb) {
        const int r = int(rgb >> 16), g = int((rgb >> 8) & 0xff), b = int(rgb & 0xff);
        return g > 100 && g > r + 50 && g > b + 25;
    };
    return eventually(
        [&] {
            auto bar = floatingBar();
            auto image = bar ? keyboard.capture(bar->x, bar->y, bar->width, bar->height) : std::nullopt;
            return image && std::any_of(image->pixels.begin(), image->pixels.end(), green);
        },
        limit, Events::leave);
}

} // namespace veskaro::desktoptest
