// The main road in the real executable (build it with the default preset, RelWithDebInfo), in a
// private desktop with a tray, a sound server whose microphone plays a tone, a loopback dictation
// service that notes when the last byte of each request arrives, and a GTK 3 entry that takes the
// text: start-up until the tray icon shows and the keys are grabbed (warm and cold), key press to the
// first captured block, key release to the last request byte (10 s and 600 s of audio), the three
// insertion paths, and the wake-ups of an idle minute. Each figure is printed as median and spread
// beside its anchor, measured in the same run.
//
//   DESKTOP_SESSION_TIMEOUT=3600 scripts/desktop-session build/default/bench/bench_MainRoad
//       [--runs N] [--cold-runs N] [--idle-seconds S] [--idle-windows N] [--only startup,keys,insertion,idle]
//       [--wrap 'perf record -g -o /tmp/app.$$.data --']   (the application started under a profiler)
#include "DecodedAudio.h"
#include "DesktopChildren.h"
#include "InsertionBackends.h"
#include "Polling.h"
#include "RealApplication.h"
#include "insertion/DirectTextInput.h"
#include "mainroad/DesktopProbes.h"
#include "mainroad/InsertionTiming.h"
#include "mainroad/LoopbackService.h"
#include "mainroad/SoundServer.h"
#include "platform/linux/QtDispatcher.h"
#include "update/Updater.h"

#include <QByteArray>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

namespace {

using namespace veskaro;
using namespace veskaro::bench;
using namespace std::chrono_literals;
using desktoptest::ChildProcess;

// The application's own stream delivers blocks of this length; the anchors read the same.
constexpr double blockSeconds = 0.01;
constexpr auto holdShort = 10s;
constexpr double longRecording = 600;

struct Options {
    int runs = 5;
    int coldRuns = 3;
    int idleSeconds = 60;
    int idleWindows = 2;
    std::set<std::string> only;
    std::string wrap; // shell words put before the application's command
    bool wants(const std::string& part) const { return only.empty() || only.count(part); }
};

double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

struct Series {
    std::vector<double> values;
    void add(double value) { values.push_back(value); }
    bool empty() const { return values.empty(); }
    double median() const
    {
        auto sorted = values;
        std::sort(sorted.begin(), sorted.end());
        auto n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
    double min() const { return *std::min_element(values.begin(), values.end()); }
    double max() const { return *std::max_element(values.begin(), values.end()); }
};

// Counts (no unit) are whole; times below 10 get a tenth.
std::string number(double value, const std::string& unit)
{
    char text[64];
    std::snprintf(text, sizeof text, value < 10 && !unit.empty() ? "%.1f" : "%.0f", value);
    return text;
}

std::string format(double value, const std::string& unit)
{
    return unit.empty() ? number(value, unit) : number(value, unit) + " " + unit;
}

// "12.3 ms (9.8–14.1, n=5)"
std::string summary(const Series& series, const std::string& unit = "ms")
{
    if (series.empty())
        return "failed";
    char text[128];
    std::snprintf(text, sizeof text, "%s (%s–%s, n=%zu)", format(series.median(), unit).c_str(),
        number(series.min(), unit).c_str(), format(series.max(), unit).c_str(), series.values.size());
    return text;
}

struct Row {
    std::string part; // as --only names it
    std::string figure;
    Series measured;
    std::string unit = "ms";
    std::string target;
    std::string anchor;
};

// The application (or the anchor) under test, with its standard error read with its output.
class Launched {
public:
    Launched(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& environment,
        const std::string& wrap = {})
        : spawned(Clock::now())
    {
        std::vector<std::string> command { "/bin/sh", "-c", "exec " + wrap + " \"$0\" \"$@\" 2>&1" };
        command.insert(command.end(), argv.begin(), argv.end());
        process = std::make_unique<ChildProcess>(command, environment);
    }
    // The moment of the first line containing `text` whose time stamp (the app's monotonic clock, as
    // QT_MESSAGE_PATTERN prints it) is at or after `since`.
    std::optional<Clock::time_point> logged(
        const std::string& text, Clock::time_point since, std::chrono::seconds timeout)
    {
        auto deadline = Clock::now() + timeout;
        double earliest = std::chrono::duration<double>(since.time_since_epoch()).count() - 0.001;
        while (Clock::now() < deadline) {
            auto line
                = process->readLine(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
            if (!line)
                break;
            if (line->find(text) == std::string::npos)
                continue;
            double at = std::strtod(line->c_str(), nullptr);
            if (at >= earliest)
                return Clock::time_point(
                    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(at)));
        }
        return std::nullopt;
    }

    Clock::time_point spawned;
    std::unique_ptr<ChildProcess> process;
};

class Bench {
public:
    explicit Bench(Options options)
        : options_(std::move(options))
        , text_(japaneseText())
        , service_(text_)
    {
        char name[] = "/tmp/veskaro-bench-XXXXXX";
        directory_ = ::mkdtemp(name);
        sound_ = std::make_unique<SoundServer>(directory_);
    }
    ~Bench() { std::filesystem::remove_all(directory_); }

    int run();

private:
    bool prepare();
    std::vector<std::pair<std::string, std::string>> applicationEnvironment() const;
    std::optional<double> startUp(Launched& launched, bool grabs);
    bool focusField();
    bool dictate(Launched& app, Row* press, Row& release, double floodSeconds);
    void measureKeys();
    void measureStartUp();
    void measureInsertion();
    void measureIdle();
    void print();

    Options options_;
    std::string text_;
    std::string directory_;
    LoopbackService service_;
    std::unique_ptr<SoundServer> sound_;
    std::unique_ptr<desktoptest::ApplicationBus> bus_;
    TrayHost tray_;
    GrabWatcher grabs_;
    Keyboard keyboard_;
    std::unique_ptr<ChildProcess> window_;
    std::set<std::string> filesToEvict_;
    std::size_t dictationsSeen_ = 0;

    Row firstPress_ { "keys", "key press → first captured block, first press of a run", {}, "ms", "≤ 15 ms" };
    Row laterPress_ { "keys", "key press → first captured block, later presses", {}, "ms", "≤ 15 ms" };
    Row release10_ { "keys", "key release → last request byte, 10 s of audio", {}, "ms", "≤ 15 ms" };
    Row release600_ { "keys", "key release → last request byte, 600 s of audio", {}, "ms", "≤ 60 ms" };
    Row accessibility_ { "insertion", "accessibility write, 200 Japanese characters, call → verified", {}, "ms",
        "≤ 25 ms", "—" };
    Row paste_ { "insertion", "paste path, same text, call → verified", {}, "ms", "≤ 100 ms", "—" };
    Row keyEvents_ { "insertion", "key-event path, same text, verified, per character", {}, "ms", "≤ 10 ms" };
    Row idle_ { "idle", "", {}, "", "0" };
    Row warm_ { "startup", "exec → tray shown and keys grabbed, warm", {}, "ms", "" };
    Row cold_ { "startup", "exec → tray shown and keys grabbed, cold", {}, "ms", "" };
    Series openStream_, newStream_, curl10_, curl600_, xdotool_, trayWarm_, trayCold_;
    std::size_t xdotoolInPlace_ = 200;
    std::vector<std::string> notes_;
};

bool Bench::prepare()
{
    if (!sound_->ok() || !tray_.ok() || !grabs_.ok()) {
        std::fprintf(stderr, "the sound server, the tray or the X RECORD watcher could not be set up\n");
        return false;
    }
    bus_ = std::make_unique<desktoptest::ApplicationBus>("bench-main-road-bus");
    window_ = std::make_unique<ChildProcess>(desktoptest::fieldWindow("gtk entry"));
    if (!window_->waitFor("focused", 20s)) {
        std::fprintf(stderr, "the GTK window did not get the focus\n");
        return false;
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> Bench::applicationEnvironment() const
{
    return {
        { "VESKARO_API_BASE", service_.baseUrl() },
        { "PULSE_SERVER", sound_->address() },
        { "DBUS_SESSION_BUS_ADDRESS", bus_->address() },
        { "XDG_CONFIG_HOME", directory_ + "/config" },
        { "QT_LOGGING_RULES", "veskaro.audio.debug=true" },
        { "QT_MESSAGE_PATTERN", "%{time boot} %{category}: %{message}" },
    };
}

// From exec until the tray icon asked to dock and, for the application, its last key grab of the
// start-up (no further grab for a second).
std::optional<double> Bench::startUp(Launched& launched, bool grabs)
{
    auto dock = tray_.waitForDock(launched.spawned, 30s);
    if (!dock)
        return std::nullopt;
    Clock::time_point ready = *dock;
    if (grabs) {
        auto deadline = Clock::now() + 30s;
        std::size_t seen = 0;
        auto quietSince = Clock::now();
        while (Clock::now() < deadline) {
            auto made = grabs_.grabsSince(launched.spawned);
            if (made.size() != seen) {
                seen = made.size();
                quietSince = Clock::now();
            } else if (seen > 0 && Clock::now() - quietSince > 1s) {
                ready = std::max(ready, made.back());
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        if (seen == 0)
            return std::nullopt;
    }
    for (const auto& file : mappedFiles(launched.process->pid()))
        filesToEvict_.insert(file);
    return milliseconds(ready - launched.spawned);
}

// The application's windows (the settings window or the guide) take the focus at start: close them
// and give it back to the GTK entry.
bool Bench::focusField()
{
    return desktoptest::eventually(
        [&] {
            if (DirectTextInput::captureTarget())
                return true;
            for (auto window : windowsOf(window_->pid()))
                activateWindow(window);
            std::this_thread::sleep_for(100ms);
            return false;
        },
        20s);
}

// One dictation with ⌃⌥D: press, the tone (or `floodSeconds` of it at once), release; the text must
// arrive in the entry.
bool Bench::dictate(Launched& app, Row* press, Row& release, double floodSeconds)
{
    if (!clearField(*window_))
        return false;
    if (floodSeconds > 0)
        sound_->useSource("recording");
    keyboard_.press(Keyboard::controlL);
    keyboard_.press(Keyboard::altL);
    auto pressed = keyboard_.press(Keyboard::keyD);
    // The pipe holds what was left from the last long recording: its first block tells nothing.
    auto block = app.logged("first block", pressed, 10s);
    if (block && press)
        press->measured.add(milliseconds(*block - pressed));
    if (floodSeconds > 0) {
        sound_->flood(floodSeconds);
        sound_->useSource("microphone");
        // Let the encoder catch up with what arrived at once.
        double last = cpuSeconds(app.process->pid());
        for (int calm = 0; calm < 3;) {
            std::this_thread::sleep_for(200ms);
            double now = cpuSeconds(app.process->pid());
            calm = now - last < 0.02 ? calm + 1 : 0;
            last = now;
        }
    } else {
        std::this_thread::sleep_for(holdShort);
    }
    auto released = keyboard_.release(Keyboard::keyD);
    keyboard_.release(Keyboard::altL);
    keyboard_.release(Keyboard::controlL);
    LoopbackService::Dictation sent;
    if (!service_.waitForDictation(dictationsSeen_, 60s, sent)) {
        std::fprintf(stderr, "  no dictation request arrived; the application said:\n");
        while (auto line = app.process->readLine(100ms))
            std::fprintf(stderr, "    %s\n", line->c_str());
        return false;
    }
    ++dictationsSeen_;
    release.measured.add(milliseconds(sent.lastByte - released));
    std::string body = directory_ + "/body.json";
    std::ofstream(body, std::ios::binary) << sent.body;

    // The same body from exec, by curl.
    auto spawned = Clock::now();
    ChildProcess curl({ "curl", "-s", "-o", "/dev/null", "-H", "content-type: application/json; charset=utf-8", "-H",
        "Expect:", "--data-binary", "@" + body, service_.baseUrl() + "/api/dictate" });
    LoopbackService::Dictation copy;
    if (service_.waitForDictation(dictationsSeen_, 30s, copy)) {
        ++dictationsSeen_;
        (floodSeconds > 0 ? curl600_ : curl10_).add(milliseconds(copy.lastByte - spawned));
    }
    curl.stop();

    if (floodSeconds > 0) {
        auto audio
            = QByteArray::fromBase64(QByteArray::fromStdString(sent.body.substr(10, sent.body.find('"', 10) - 10)));
        auto decoded = test::decodeAudio(std::vector<std::uint8_t>(audio.begin(), audio.end()));
        char note[160];
        std::snprintf(note, sizeof note, "the long recording held %.1f s of audio (%zu bytes of body)",
            decoded ? decoded->seconds : 0.0, sent.body.size());
        notes_.push_back(note);
    }
    bool arrived = desktoptest::waitForFieldText(*window_, "gtk entry", text_, 30s) == text_;
    // The application reads the field back before it is done.
    std::this_thread::sleep_for(1500ms);
    return arrived;
}

void Bench::measureKeys()
{
    for (int run = 0; run < options_.runs; ++run) {
        std::filesystem::remove_all(directory_ + "/config");
        Launched app({ VESKARO_EXECUTABLE }, applicationEnvironment(), options_.wrap);
        startUp(app, true);
        for (auto window : windowsOf(app.process->pid()))
            closeWindow(window);
        if (!focusField()) {
            std::fprintf(stderr, "  the GTK entry did not get the focus back\n");
            continue;
        }
        bool done = dictate(app, &firstPress_, release10_, 0) && dictate(app, &laterPress_, release10_, 0)
            && dictate(app, nullptr, release600_, longRecording);
        if (!done)
            std::fprintf(stderr, "  run %d: a dictation did not reach the entry\n", run + 1);
        app.process->stop();

        for (double wait : sound_->nextBlockOfOpenStream(3, blockSeconds))
            openStream_.add(wait * 1000);
        if (auto wait = sound_->firstBlockOfNewStream(blockSeconds))
            newStream_.add(*wait * 1000);
        std::fprintf(stderr, "run %d of %d done\n", run + 1, options_.runs);
    }
}

// The application and the anchor by turns, warm (each has just run) and cold (their files dropped
// from the page cache before each start).
void Bench::measureStartUp()
{
    auto once = [&](bool application, Series& into) {
        std::filesystem::remove_all(directory_ + "/config");
        Launched launched(application ? std::vector<std::string> { VESKARO_EXECUTABLE }
                                      : std::vector<std::string> { VESKARO_TRIVIAL_TRAY },
            application ? applicationEnvironment() : std::vector<std::pair<std::string, std::string>> {},
            application ? options_.wrap : std::string());
        if (auto ready = startUp(launched, application))
            into.add(*ready);
        launched.process->stop();
    };
    // Unmeasured first starts: they also tell which files each program maps.
    once(true, warm_.measured);
    once(false, trayWarm_);
    warm_.measured = {};
    trayWarm_ = {};
    for (int run = 0; run < options_.runs; ++run) {
        once(true, warm_.measured);
        once(false, trayWarm_);
    }
    std::vector<std::string> files(filesToEvict_.begin(), filesToEvict_.end());
    std::size_t total = 0, stayed = 0;
    for (int run = 0; run < options_.coldRuns; ++run)
        for (bool application : { true, false }) {
            total = cachedBytes(files);
            stayed = evictFromPageCache(files);
            once(application, application ? cold_.measured : trayCold_);
        }
    char note[200];
    std::snprintf(note, sizeof note,
        "cold start: %zu files of both programs dropped from the page cache before each start; %.0f of %.0f MiB"
        " stayed (mapped by other processes)",
        files.size(), double(stayed) / (1 << 20), double(total) / (1 << 20));
    notes_.push_back(note);
}

void Bench::measureInsertion()
{
    struct Path {
        Row& row;
        std::optional<DirectInputStrategy> strategy;
        double scale;
    } paths[] = {
        { accessibility_, std::nullopt, 1000 },
        { paste_, DirectInputStrategy::automaticPaste, 1000 },
        { keyEvents_, DirectInputStrategy::unicodeFirst, 1000.0 / 200 },
    };
    if (!focusField())
        return;
    for (auto& path : paths)
        for (int run = 0; run < options_.runs; ++run)
            if (auto seconds = timeInsertion(*window_, text_, path.strategy))
                path.row.measured.add(*seconds * path.scale);
    for (int run = 0; run < options_.runs; ++run)
        if (auto typed = timeXdotool(*window_, text_)) {
            xdotool_.add(typed->seconds * 1000 / 200);
            xdotoolInPlace_ = std::min(xdotoolInPlace_, typed->inPlace);
        }
}

void Bench::measureIdle()
{
    // A user past the first-run guide: the guide, whose poll is a timer of its own, does not open.
    std::filesystem::remove_all(directory_ + "/config");
    std::filesystem::create_directories(directory_ + "/config/veskaro-voice");
    std::ofstream(directory_ + "/config/veskaro-voice/defaults.json") << R"({"onboarding_version": 1})";
    Launched app({ VESKARO_EXECUTABLE }, applicationEnvironment(), options_.wrap);
    Launched anchor({ VESKARO_TRIVIAL_TRAY }, {});
    startUp(app, true);
    startUp(anchor, false);
    // The settings window or the guide polls while it is open: closed, as the user closes it, also
    // when it opens a while after the start, or opens with no window manager to list it.
    std::vector<std::string> closed;
    auto closeOpened = [&] {
        for (auto window : windowsOf(app.process->pid())) {
            auto title = windowTitle(window);
            closed.push_back("\"" + (title.empty() ? "untitled" : title) + "\"");
            closeWindow(window);
        }
        desktoptest::eventually([&] { return windowsOf(app.process->pid()).empty(); }, 5s);
    };
    desktoptest::eventually([&] { return !windowsOf(app.process->pid()).empty(); }, 5s);
    closeOpened();
    // Past the updater's first check, a minute after launch: a timer of the application's own.
    std::this_thread::sleep_for(std::chrono::duration<double>(Updater::firstCheckDelay + 10));
    closeOpened();
    std::string names;
    for (const auto& name : closed)
        names += (names.empty() ? ": " : ", ") + name;
    auto trouble = desktopTrouble();
    notes_.push_back("idle: " + std::to_string(closed.size()) + " window(s) of the application closed" + names + ", "
        + std::to_string(windowsOf(app.process->pid()).size()) + " still open"
        + (trouble.empty() ? "" : "; " + trouble));

    auto count = [](const std::map<pid_t, ThreadSwitches>& from, const std::map<pid_t, ThreadSwitches>& to,
                     std::map<std::string, long long>* byThread) {
        long long total = 0;
        for (const auto& [tid, thread] : to) {
            auto found = from.find(tid);
            long long woke = thread.switches - (found == from.end() ? 0 : found->second.switches);
            total += woke;
            if (woke > 0 && byThread)
                (*byThread)[thread.name] += woke;
        }
        return total;
    };
    idle_.figure = "idle: wake-ups of all threads over " + std::to_string(options_.idleSeconds) + " s";
    idle_.unit = "";
    Series anchorWakeUps;
    std::map<std::string, long long> byThread;
    for (int window = 0; window < options_.idleWindows; ++window) {
        auto before = threadSwitches(app.process->pid());
        auto anchorBefore = threadSwitches(anchor.process->pid());
        std::this_thread::sleep_for(std::chrono::seconds(options_.idleSeconds));
        idle_.measured.add(double(count(before, threadSwitches(app.process->pid()), &byThread)));
        anchorWakeUps.add(double(count(anchorBefore, threadSwitches(anchor.process->pid()), nullptr)));
    }
    idle_.anchor = "trivial Qt tray: " + summary(anchorWakeUps, "");
    std::string detail;
    for (const auto& [name, woke] : byThread)
        detail += (detail.empty() ? "" : ", ") + name + " " + std::to_string(woke);
    if (!detail.empty())
        notes_.push_back("idle wake-ups by thread: " + detail);
}

void Bench::print()
{
    auto twice = [](const Series& anchor) {
        return anchor.empty() ? std::string("≤ 2× anchor") : "≤ " + format(2 * anchor.median(), "ms");
    };
    warm_.target = twice(trayWarm_);
    cold_.target = twice(trayCold_);
    warm_.anchor = "trivial Qt tray: " + summary(trayWarm_);
    cold_.anchor = "trivial Qt tray: " + summary(trayCold_);
    firstPress_.anchor = laterPress_.anchor
        = "open stream: " + summary(openStream_) + "; fresh pa_simple_new: " + summary(newStream_);
    release10_.anchor = "curl of the same body from exec: " + summary(curl10_);
    release600_.anchor = "curl: " + summary(curl600_);
    keyEvents_.anchor = "xdotool type --delay 12: " + summary(xdotool_) + ", " + std::to_string(xdotoolInPlace_)
        + " of 200 in place at worst";

    double load[3] = {};
    ::getloadavg(load, 3);
    std::printf("\n| figure | median (spread, runs) | target | anchor, same run |\n|---|---|---|---|\n");
    for (Row* row : { &firstPress_, &laterPress_, &release10_, &release600_, &accessibility_, &paste_, &keyEvents_,
             &idle_, &warm_, &cold_ }) {
        if (!options_.wants(row->part))
            continue;
        std::printf("| %s | %s | %s | %s |\n", row->figure.c_str(), summary(row->measured, row->unit).c_str(),
            row->target.c_str(), row->anchor.c_str());
    }
    std::printf("\nBlocks of %.0f ms; %ld processors, load average %.1f at the end.\n", blockSeconds * 1000,
        ::sysconf(_SC_NPROCESSORS_ONLN), load[0]);
    for (const auto& note : notes_)
        std::printf("- %s\n", note.c_str());
}

int Bench::run()
{
    if (!prepare())
        return 1;
    if (options_.wants("startup"))
        measureStartUp();
    if (options_.wants("keys"))
        measureKeys();
    if (options_.wants("insertion"))
        measureInsertion();
    if (options_.wants("idle"))
        measureIdle();
    print();
    return 0;
}

Options parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--runs")
            options.runs = std::max(1, std::atoi(value.c_str()));
        else if (flag == "--cold-runs")
            options.coldRuns = std::max(1, std::atoi(value.c_str()));
        else if (flag == "--idle-seconds")
            options.idleSeconds = std::max(1, std::atoi(value.c_str()));
        else if (flag == "--idle-windows")
            options.idleWindows = std::max(1, std::atoi(value.c_str()));
        else if (flag == "--wrap")
            options.wrap = value;
        else if (flag == "--only")
            for (std::size_t start = 0; start <= value.size();) {
                auto comma = value.find(',', start);
                options.only.insert(value.substr(start, comma - start));
                start = comma == std::string::npos ? value.size() + 1 : comma + 1;
            }
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") || !std::getenv("XDG_RUNTIME_DIR")) {
        std::fprintf(stderr, "run inside scripts/desktop-session\n");
        return 2;
    }
    desktoptest::enableAccessibilityBus();
    QCoreApplication app(argc, argv);
    platform::linux_impl::QtDispatcher dispatcher;
    platform::Installed<platform::Dispatcher>::set(&dispatcher);
    desktoptest::InsertionBackends backends;
    return Bench(parse(argc, argv)).run();
}
