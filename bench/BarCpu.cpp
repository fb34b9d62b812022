// CPU cost of the floating bar. The whole application: the real executable idle for 10 s, and holding
// ⌃⌥D for 10 s with the bar shown while the microphone hears something like speech (the level meter
// moving). The bar alone,
// in this process: idle, recording with levels every 0.06 s, and the attention ring, 10 s each.
// Prints the CPU time of each run, as seconds and as a share of one core; medians and spread.
// Run inside the desktop session, from a release build:
//   scripts/desktop-session build/default/bench/bench_BarCpu
#include "CpuTime.h"
#include "Polling.h"
#include "RealApplication.h"
#include "bar/HUD.h"
#include "bar/VoiceHUDPanel.h"
#include "config/Modes.h"
#include "platform/linux/QtDispatcher.h"
#include "platform/linux/XcbCompositor.h"
#include "support/FakeUserDefaults.h"
#include "support/VirtualDispatcher.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace veskaro;
using bench::cpuSeconds;
using bench::ownCpuSeconds;
using bench::report;
using namespace std::chrono_literals;
using desktoptest::ChildProcess;
namespace keycode = desktoptest::keycode;

constexpr int runs = 3;
constexpr double window = 10.0; // seconds measured per run

void spinFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// A microphone that sounds like speech: a sound server whose only source reads a pipe, fed in real time
// with a tone whose loudness rises and falls a few times a second (a steady tone would hold the level
// meter still).
class SpeechMicrophone {
public:
    SpeechMicrophone()
        : fifo_(std::string(std::getenv("XDG_RUNTIME_DIR")) + "/speech.fifo")
        , server_({ "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=true", "-F",
              "/dev/null", "--load=module-native-protocol-unix auth-anonymous=1",
              "--load=module-pipe-source source_name=speech file=" + fifo_ + " format=s16le rate=16000 channels=1" })
    {
        const std::string socket = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/pulse/native";
        desktoptest::eventually([&] { return std::filesystem::exists(socket) && std::filesystem::exists(fifo_); }, 10s);
        writer_ = std::thread([this] { feed(); });
    }
    ~SpeechMicrophone()
    {
        stop_ = true;
        server_.stop();
        writer_.join();
    }

private:
    void feed()
    {
        std::ofstream pipe(fifo_, std::ios::binary);
        constexpr int rate = 16000, chunk = 1600;
        std::vector<std::int16_t> samples(chunk);
        long long written = 0;
        auto next = std::chrono::steady_clock::now();
        while (!stop_ && pipe) {
            for (int i = 0; i < chunk; ++i, ++written) {
                const double t = double(written) / rate;
                const double loudness = std::abs(std::sin(2 * std::numbers::pi * 2.3 * t))
                    * (0.6 + 0.4 * std::sin(2 * std::numbers::pi * 0.4 * t));
                samples[std::size_t(i)] = std::int16_t(20000 * loudness * std::sin(2 * std::numbers::pi * 220 * t));
            }
            pipe.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * 2));
            pipe.flush();
            next += std::chrono::milliseconds(1000 * chunk / rate);
            std::this_thread::sleep_until(next);
        }
    }

    std::string fifo_;
    ChildProcess server_;
    std::thread writer_;
    std::atomic<bool> stop_ { false };
};

// The real executable, idle and then recording.
void wholeApplication(const char* executable)
{
    std::vector<double> idle, recording;
    for (int run = 0; run < runs; ++run) {
        test::TestDictationService service;
        service.script("/api/dictate", test::ScriptedAnswer::text("ベンチマークの文章です。"));
        SpeechMicrophone microphone;
        // With a tray, as on a usual desktop: the settings window stays closed.
        desktoptest::ApplicationBus bus("bar-cpu-bus", true);
        ChildProcess app({ executable },
            { { "VESKARO_API_BASE", service.baseUrl() }, { "DBUS_SESSION_BUS_ADDRESS", bus.address() } });
        desktoptest::XServer x;
        if (!x.startedWithGrab(app.pid(), keycode::keyD, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1)) {
            std::printf("the application did not start\n");
            return;
        }
        x.movePointer(100, 100);
        // Start-up work (registration, the first paint) is over well before this.
        std::this_thread::sleep_for(3s);
        double before = cpuSeconds(app.pid());
        std::this_thread::sleep_for(std::chrono::duration<double>(window));
        idle.push_back(cpuSeconds(app.pid()) - before);

        for (std::uint8_t key : { keycode::controlL, keycode::altL, keycode::keyD })
            x.key(key, true);
        std::this_thread::sleep_for(1s); // the listening feedback and the level meter have started
        before = cpuSeconds(app.pid());
        std::this_thread::sleep_for(std::chrono::duration<double>(window));
        recording.push_back(cpuSeconds(app.pid()) - before);
        for (std::uint8_t key : { keycode::keyD, keycode::altL, keycode::controlL })
            x.key(key, false);
        desktoptest::eventually([&] { return !service.received("/api/dictate").empty(); }, 10s);
    }
    report("application idle", idle, window);
    report("application recording 10 s with the bar shown", recording, window);
}

// The bar alone in this process, on the real window.
void barAlone()
{
    platform::linux_impl::QtDispatcher dispatcher;
    test::ScopedInstall<platform::Dispatcher> installDispatcher { dispatcher };
    test::FakeUserDefaults defaults;
    test::ScopedInstall<platform::UserDefaults> installDefaults { defaults };
    platform::linux_impl::XcbCompositor compositor;
    test::ScopedInstall<platform::Compositor> installCompositor { compositor };
    setModes(defaultModes());
    auto hud = HUD::create([](VoiceHUDModel& model) { return std::make_unique<VoiceHUDPanel>(model); });
    std::mt19937 random(7);
    std::uniform_real_distribution<double> level(0.0, 1.0);

    std::vector<double> idle, recording, ring;
    for (int run = 0; run < runs; ++run) {
        hud->showIdle();
        spinFor(1);
        double before = ownCpuSeconds();
        spinFor(window);
        idle.push_back(ownCpuSeconds() - before);

        hud->show("🎙 聞いています…（そのまま）離すと送信・Escで取り消し", HUD::accent());
        QTimer levels;
        QObject::connect(&levels, &QTimer::timeout, [&] { hud->updateLevel(level(random)); });
        levels.start(60);
        spinFor(1);
        before = ownCpuSeconds();
        spinFor(window);
        recording.push_back(ownCpuSeconds() - before);
        levels.stop();

        hud->showIdle();
        hud->setAttention(true);
        spinFor(1);
        before = ownCpuSeconds();
        spinFor(window);
        ring.push_back(ownCpuSeconds() - before);
        hud->setAttention(false);
    }
    const char* mode = compositor.isCompositing() ? "with a compositor" : "without a compositor";
    std::printf("The bar alone (%s):\n", mode);
    report("bar idle", idle, window);
    report("bar recording, levels every 0.06 s", recording, window);
    report("bar idle with the attention ring", ring, window);
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") || !std::getenv("XDG_RUNTIME_DIR")) {
        std::fprintf(stderr, "run inside scripts/desktop-session\n");
        return 2;
    }
    QApplication app(argc, argv);
    const std::filesystem::path executable
        = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "src" / "veskaro-voice";
    if (argc < 2 || std::string(argv[1]) != "--bar-only")
        wholeApplication(executable.c_str());
    barAlone();
    ChildProcess composer({ "xcompmgr" });
    platform::linux_impl::XcbCompositor compositor;
    desktoptest::eventually([&] { return compositor.isCompositing(); }, 10s);
    barAlone();
    return 0;
}
