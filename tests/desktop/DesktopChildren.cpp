#include "DesktopChildren.h"
#include "Polling.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace veskaro::desktoptest {

// Spawned, not forked: a child forked from this process, which has threads, could inherit a lock of the
// memory allocator held by one of them at that moment, and hang in the first allocation before it runs
// its program. Everything the child needs is made here beforehand.
ChildProcess::ChildProcess(
    const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& environment)
{
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        if (std::none_of(environment.begin(), environment.end(), [&](const auto& set) { return set.first == name; }))
            variables.push_back(std::move(variable));
    }
    // As with setenv one after another, the last setting of a name counts.
    for (auto set = environment.begin(); set != environment.end(); ++set)
        if (std::none_of(
                std::next(set), environment.end(), [&](const auto& later) { return later.first == set->first; }))
            variables.push_back(set->first + "=" + set->second);
    std::vector<char*> envp;
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    int out[2];
    int in[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return;
    if (::pipe2(in, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    pid_t pid = -1;
    // posix_spawnp looks the program up in this process's PATH, as execvp did in the forked child.
    if (::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0)
        pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(in[0]);
    out_ = out[0];
    in_ = in[1];
    reader_ = std::thread([this] { drain(); });
}

void ChildProcess::drain()
{
    char chunk[4096];
    for (;;) {
        ssize_t got = ::read(out_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        std::lock_guard lock(mutex_);
        if (got <= 0) {
            ended_ = true;
            arrived_.notify_all();
            return;
        }
        buffer_.append(chunk, std::size_t(got));
        arrived_.notify_all();
    }
}

ChildProcess::~ChildProcess()
{
    stop();
    if (reader_.joinable())
        reader_.join();
    if (out_ >= 0)
        ::close(out_);
    if (in_ >= 0)
        ::close(in_);
}

QuietBus::QuietBus(const std::string& name)
{
    std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string socket = runtime + "/" + name;
    std::string config = socket + ".conf";
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:path=" << socket
                          << "</listen><policy context=\"default\"><allow send_destination=\"*\"/>"
                             "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>";
    address_ = "unix:path=" + socket;
    daemon_ = std::make_unique<ChildProcess>(
        std::vector<std::string> { "dbus-daemon", "--nofork", "--config-file=" + config });
    EXPECT_TRUE(eventually([&] { return std::filesystem::exists(socket); }, std::chrono::seconds(10), Events::leave))
        << "dbus-daemon did not start";
}

std::unique_ptr<ChildProcess> startSineSoundServer()
{
    auto server = std::make_unique<ChildProcess>(std::vector<std::string> { "pulseaudio", "-n", "--daemonize=no",
        "--exit-idle-time=-1", "--disable-shm=true", "-F", "/dev/null",
        "--load=module-native-protocol-unix auth-anonymous=1", "--load=module-sine-source rate=16000" });
    std::string socket = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/pulse/native";
    // On a loaded machine the daemon can take well over ten seconds to load its modules; a daemon that
    // gave up is told apart at once.
    bool gaveUp = false;
    bool listening = eventually(
        [&] {
            gaveUp = server->exited();
            return gaveUp || std::filesystem::exists(socket);
        },
        std::chrono::seconds(30), Events::leave);
    EXPECT_TRUE(listening && !gaveUp) << (gaveUp ? "pulseaudio ended before it listened" : "pulseaudio did not start");
    return server;
}

std::optional<int> ChildProcess::waitExit(std::chrono::milliseconds limit)
{
    if (pid_ <= 0)
        return std::nullopt;
    int status = 0;
    if (!eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit, Events::leave))
        return std::nullopt;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::stop()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    if (waitExit(std::chrono::seconds(2)))
        return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

bool ChildProcess::exited()
{
    if (pid_ <= 0)
        return true;
    if (::waitpid(pid_, nullptr, WNOHANG) != pid_)
        return false;
    pid_ = -1;
    return true;
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    auto hasLine = [&] { return buffer_.find('\n') != std::string::npos; };
    if (!arrived_.wait_for(lock, timeout, [&] { return hasLine() || ended_; }) || !hasLine())
        return std::nullopt;
    auto end = buffer_.find('\n');
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    return line;
}

std::optional<std::string> ChildProcess::waitFor(const std::string& prefix, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        auto line = readLine(left);
        if (!line)
            return std::nullopt;
        if (line->rfind(prefix, 0) == 0)
            return line;
    }
}

void ChildProcess::send(const std::string& line)
{
    std::string text = line + "\n";
    [[maybe_unused]] auto written = ::write(in_, text.data(), text.size());
}

std::optional<std::string> waitForFieldText(
    ChildProcess& window, const std::string& field, const std::string& expected, std::chrono::milliseconds timeout)
{
    using namespace std::chrono_literals;
    std::optional<std::string> last;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        auto line = window.waitFor("text\t" + field + "\t", 500ms);
        if (!line)
            continue;
        last = unhex(line->substr(line->rfind('\t') + 1));
        if (last == expected)
            break;
    }
    return last;
}

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char byte : bytes) {
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 15]);
    }
    return out;
}

std::string unhex(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(char(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

std::string fingerprint(const std::string& bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char byte : bytes)
        hash = (hash ^ byte) * 1099511628211ull;
    return std::to_string(bytes.size()) + ":" + std::to_string(hash);
}

std::string clipboardImageBytes()
{
    // Large enough that both sides must use INCR transfers.
    std::string bytes(1200 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7 + 13) % 251);
    return bytes;
}

namespace {
std::string self;
}

const std::string& selfPath() { return self; }

std::vector<std::string> fieldWindow(const std::string& field)
{
    if (field.rfind("gtk", 0) == 0)
        return { VESKARO_SYSTEM_PYTHON, VESKARO_GTK_FIELDS, field };
    return { self, "--qt-fields", field };
}

std::map<std::string, std::string> clipboardSeenByQt()
{
    using namespace std::chrono_literals;
    ChildProcess dump({ self, "--qt-clipboard-dump" });
    std::map<std::string, std::string> formats;
    while (auto line = dump.readLine(10s)) {
        if (*line == "end")
            break;
        auto first = line->find('\t');
        auto second = line->find('\t', first + 1);
        std::string format = line->substr(first + 1, second - first - 1);
        if (format != "TARGETS" && format != "TIMESTAMP" && format != "MULTIPLE" && format != "SAVE_TARGETS")
            formats[format] = line->substr(second + 1);
    }
    return formats;
}

std::string parameterName(std::string field)
{
    for (char& c : field)
        if (c == ' ')
            c = '_';
    return field;
}

void enableAccessibilityBus()
{
    std::system("dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus "
                "org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true "
                ">/dev/null 2>&1");
}

int desktopTestMain(int argc, char** argv, bool gui)
{
    self = argv[0];
    if (auto status = runQtChild(argc, argv))
        return *status;
    enableAccessibilityBus();
    std::unique_ptr<QCoreApplication> app(
        gui ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace veskaro::desktoptest
