// CPU cost of the first-run guide in the real executable. A preview launch shows one step for 10 s:
// the welcome step's demonstration (its player at 30 frames a second and the embedded bar), the bar
// click demonstration with its pointer, and the accessibility step's stage (redrawn at display rate).
// Then a normal first launch whose guide is closed: 10 s with the guide hidden. Prints the CPU time
// of each run, as seconds and as a share of one core; medians and spread.
// Run inside the desktop session, from a release build:
//   scripts/desktop-session build/default/bench/bench_GuideCpu
#include "ApplicationBus.h"
#include "CpuTime.h"
#include "DesktopChildren.h"
#include "Polling.h"
#include "XServer.h"
#include "support/TestDictationService.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace veskaro;
using bench::cpuSeconds;
using bench::report;
using namespace std::chrono_literals;
using desktoptest::ChildProcess;
namespace keycode = desktoptest::keycode;
namespace fs = std::filesystem;

constexpr int runs = 3;
constexpr double window = 10.0; // seconds measured per run

// The application started with these arguments on a bus of its own, once its idle bar shows.
std::unique_ptr<ChildProcess> start(const std::string& executable, std::vector<std::string> arguments,
    const test::TestDictationService& service, const desktoptest::ApplicationBus& bus, desktoptest::XServer& x)
{
    arguments.insert(arguments.begin(), executable);
    auto app = std::make_unique<ChildProcess>(arguments,
        std::vector<std::pair<std::string, std::string>> {
            { "VESKARO_API_BASE", service.baseUrl() }, { "DBUS_SESSION_BUS_ADDRESS", bus.address() } });
    if (!desktoptest::eventually([&] { return x.showsWindowOf(app->pid()); }, 20s, desktoptest::Events::leave))
        return nullptr;
    x.movePointer(100, 100);
    // Start-up work (the first paints, registration) is over well before this.
    std::this_thread::sleep_for(3s);
    return app;
}

double measure(pid_t pid)
{
    const double before = cpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(window));
    return cpuSeconds(pid) - before;
}

void preview(const std::string& executable, const char* what, const std::vector<std::string>& arguments)
{
    std::vector<double> cpu;
    for (int run = 0; run < runs; ++run) {
        test::TestDictationService service;
        desktoptest::ApplicationBus bus("guide-bench-bus", true);
        desktoptest::XServer x;
        auto app = start(executable, arguments, service, bus, x);
        if (!app) {
            std::printf("the application did not start\n");
            return;
        }
        cpu.push_back(measure(app->pid()));
    }
    report(what, cpu, window);
}

void closedGuide(const std::string& executable)
{
    std::vector<double> cpu;
    const fs::path settings = fs::path(std::getenv("XDG_CONFIG_HOME")) / "veskaro-voice" / "defaults.json";
    for (int run = 0; run < runs; ++run) {
        fs::remove(settings); // a first launch: the guide opens
        test::TestDictationService service;
        desktoptest::ApplicationBus bus("guide-bench-bus", true);
        desktoptest::XServer x;
        auto app = start(executable, {}, service, bus, x);
        if (!app || !x.closeWindowsOf(app->pid())) {
            std::printf("the application did not start with its guide\n");
            return;
        }
        std::this_thread::sleep_for(1s);
        cpu.push_back(measure(app->pid()));
    }
    report("application after its guide was closed", cpu, window);
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") || !std::getenv("XDG_RUNTIME_DIR") || !std::getenv("XDG_CONFIG_HOME")) {
        std::fprintf(stderr, "run inside scripts/desktop-session\n");
        return 2;
    }
    QApplication app(argc, argv);
    const std::string executable
        = (fs::canonical("/proc/self/exe").parent_path().parent_path() / "src" / "veskaro-voice").string();
    auto sound = desktoptest::startSineSoundServer();
    preview(executable, "guide on the welcome step (hold-to-talk demonstration)",
        { "--ui-preview", "--onboarding", "welcome" });
    preview(executable, "guide on the keys step (bar-click demonstration)",
        { "--ui-preview", "--onboarding", "keys", "--demo", "barClick" });
    preview(executable, "guide on the accessibility step (its settings imitation)",
        { "--ui-preview", "--onboarding", "accessibility", "--as-new" });
    closedGuide(executable);
    return 0;
}
