#include "mainroad/SoundServer.h"

#include "DesktopChildren.h"

#include <pulse/simple.h>

#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veskaro::bench {

namespace {

using namespace std::chrono_literals;

constexpr double toneHz = 440;

pa_simple* openRecording(const std::string& server, double blockSeconds)
{
    pa_sample_spec format { PA_SAMPLE_FLOAT32LE, 16000, 1 };
    auto bytes = std::uint32_t(16000 * blockSeconds) * 4;
    pa_buffer_attr attributes { std::uint32_t(-1), std::uint32_t(-1), std::uint32_t(-1), std::uint32_t(-1), bytes };
    return pa_simple_new(
        server.c_str(), "bench anchor", PA_STREAM_RECORD, nullptr, "anchor", &format, nullptr, &attributes, nullptr);
}

} // namespace

SoundServer::SoundServer(const std::string& directory)
{
    microphone_ = directory + "/microphone";
    recording_ = directory + "/recording";
    socket_ = directory + "/native";
    std::string format = " format=float32le channels=1 rate=" + std::to_string(sourceRate);
    server_ = std::make_unique<desktoptest::ChildProcess>(
        std::vector<std::string> { "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
            "--log-level=error", "-F", "/dev/null", "-L",
            "module-pipe-source source_name=microphone" + format + " file=" + microphone_, "-L",
            "module-pipe-source source_name=recording" + format + " file=" + recording_, "-L",
            "module-null-sink sink_name=speakers", "-L",
            "module-native-protocol-unix auth-anonymous=1 socket=" + socket_ },
        std::vector<std::pair<std::string, std::string>> { { "HOME", directory } });
    auto deadline = Clock::now() + 10s;
    while (!std::filesystem::exists(socket_) && Clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    ok_ = std::filesystem::exists(socket_) && useSource("microphone");
    if (ok_)
        feeder_ = std::thread([this] { feed(); });
}

SoundServer::~SoundServer()
{
    stopping_ = true;
    if (feeder_.joinable())
        feeder_.join();
}

// The tone in steps of 2 ms, in real time. The server reads the pipe only while someone records;
// meanwhile the feeder empties it itself, so that a recording never starts with audio from the past.
void SoundServer::feed()
{
    int writer = ::open(microphone_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    int reader = ::open(microphone_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0 || reader < 0)
        return;
    constexpr double step = 0.002;
    std::vector<float> block(std::size_t(sourceRate * step));
    std::vector<char> stale(1 << 16);
    std::uint64_t frame = 0;
    auto next = Clock::now();
    while (!stopping_) {
        int unread = 0;
        if (::ioctl(reader, FIONREAD, &unread) == 0 && unread > 0)
            while (::read(reader, stale.data(), stale.size()) > 0) { }
        for (auto& sample : block)
            sample = float(0.3 * std::sin(2 * M_PI * toneHz * double(frame++) / sourceRate));
        [[maybe_unused]] auto written = ::write(writer, block.data(), block.size() * sizeof(float));
        next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(step));
        std::this_thread::sleep_until(next);
    }
    ::close(reader);
    ::close(writer);
}

bool SoundServer::useSource(const std::string& name)
{
    std::string select = "PULSE_SERVER=" + address() + " pactl set-default-source " + name + " >/dev/null 2>&1";
    return std::system(select.c_str()) == 0;
}

bool SoundServer::flood(double seconds)
{
    // The server reads the pipe only while someone records from it.
    int fd = ::open(recording_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::vector<float> block(sourceRate);
    std::uint64_t frame = 0;
    bool written = true;
    // Twenty times real time: fast enough to spare the wait, slow enough for the recorder to keep up
    // (the server drops what a stream does not take in time).
    auto next = Clock::now();
    for (double done = 0; done < seconds && written; done += 1) {
        next += 50ms;
        std::this_thread::sleep_until(next);
        block.resize(std::size_t(sourceRate * std::min(1.0, seconds - done)));
        for (auto& sample : block)
            sample = float(0.3 * std::sin(2 * M_PI * toneHz * double(frame++) / sourceRate));
        const char* bytes = reinterpret_cast<const char*>(block.data());
        std::size_t left = block.size() * sizeof(float);
        while (left > 0 && written) {
            ssize_t n = ::write(fd, bytes, left);
            written = n > 0;
            bytes += std::max<ssize_t>(n, 0);
            left -= std::size_t(std::max<ssize_t>(n, 0));
        }
    }
    ::close(fd);
    return written;
}

std::vector<double> SoundServer::nextBlockOfOpenStream(int samples, double blockSeconds)
{
    std::vector<double> waits;
    pa_simple* stream = openRecording(address(), blockSeconds);
    if (!stream)
        return waits;
    std::vector<float> block(std::size_t(16000 * blockSeconds));
    std::atomic<bool> done { false };
    std::mutex mutex;
    std::condition_variable arrived;
    Clock::time_point lastBlock;
    std::thread reader([&] {
        while (!done) {
            if (pa_simple_read(stream, block.data(), block.size() * sizeof(float), nullptr) < 0)
                break;
            std::lock_guard lock(mutex);
            lastBlock = Clock::now();
            arrived.notify_all();
        }
    });
    std::this_thread::sleep_for(500ms);
    for (int i = 0; i < samples; ++i) {
        // Moments spread over a block, as key presses fall.
        std::this_thread::sleep_for(std::chrono::microseconds(100000 + (i * 7919) % int(blockSeconds * 1e6)));
        auto pressed = Clock::now();
        std::unique_lock lock(mutex);
        if (arrived.wait_for(lock, 2s, [&] { return lastBlock > pressed; }))
            waits.push_back(std::chrono::duration<double>(lastBlock - pressed).count());
    }
    done = true;
    reader.join();
    pa_simple_free(stream);
    return waits;
}

std::optional<double> SoundServer::firstBlockOfNewStream(double blockSeconds)
{
    auto pressed = Clock::now();
    pa_simple* stream = openRecording(address(), blockSeconds);
    if (!stream)
        return std::nullopt;
    std::vector<float> block(std::size_t(16000 * blockSeconds));
    bool read = pa_simple_read(stream, block.data(), block.size() * sizeof(float), nullptr) == 0;
    double wait = std::chrono::duration<double>(Clock::now() - pressed).count();
    pa_simple_free(stream);
    return read ? std::optional(wait) : std::nullopt;
}

} // namespace veskaro::bench
