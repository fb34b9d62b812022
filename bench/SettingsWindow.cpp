// The settings window on the real backends: its first show in a fresh process (building every section),
// a later show of the same window, and the cost of one 2-second refresh of the live state on the main
// thread while the window is open (accessibility trust, microphone, login item, the stored vocabulary).
// Run inside the desktop session: scripts/desktop-session build/default/bench/bench_SettingsWindow
#include "platform/linux/LinuxPlatform.h"
#include "settings/VoiceSettingsWindowController.h"

#include <QApplication>
#include <QProcess>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace veskaro;
using Clock = std::chrono::steady_clock;

constexpr int runs = 7;
constexpr int refreshes = 2000;

double milliseconds(Clock::duration elapsed) { return std::chrono::duration<double, std::milli>(elapsed).count(); }

// From the call until the window is on screen and painted.
double timedShow(VoiceSettingsWindowController& controller)
{
    const auto start = Clock::now();
    controller.show();
    QWidget* window = controller.window();
    while (!window->windowHandle() || !window->windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QApplication::processEvents();
    return milliseconds(Clock::now() - start);
}

// One process: the first show, a later show, and the mean refresh, as one line.
int measureOnce(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    platform::linux_impl::LinuxPlatform linux;
    auto& controller = VoiceSettingsWindowController::shared();
    const double first = timedShow(controller);
    controller.close();
    QApplication::processEvents();
    const double later = timedShow(controller);
    VoiceSettingsModel& model = controller.model();
    model.refreshLiveState(); // the first trust answer also asks the X server once
    const auto start = Clock::now();
    for (int i = 0; i < refreshes; ++i)
        model.refreshLiveState();
    const double refresh = milliseconds(Clock::now() - start) / refreshes;
    std::printf("%.3f %.3f %.4f\n", first, later, refresh);
    return 0;
}

struct Figures {
    double median;
    double low;
    double high;
};

Figures figures(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return { values[values.size() / 2], values.front(), values.back() };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--once") == 0)
        return measureOnce(argc, argv);
    std::vector<double> first, later, refresh;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.start(QString::fromLocal8Bit(argv[0]), { QStringLiteral("--once") });
        double a = 0, b = 0, c = 0;
        if (!child.waitForFinished(60000)
            || std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf", &a, &b, &c) != 3) {
            std::fprintf(stderr, "run %d gave no figures\n", run + 1);
            return 1;
        }
        first.push_back(a);
        later.push_back(b);
        refresh.push_back(c);
    }
    for (auto [name, values, unit] : { std::tuple { "first show", &first, "ms" },
             std::tuple { "later show", &later, "ms" }, std::tuple { "refresh", &refresh, "ms" } }) {
        const Figures f = figures(*values);
        std::printf(
            "%-11s runs %d  median %8.3f %s  min %8.3f  max %8.3f\n", name, runs, f.median, unit, f.low, f.high);
    }
    return 0;
}
