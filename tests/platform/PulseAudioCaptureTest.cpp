#include "platform/linux/PulseAudioCapture.h"
#include "DecodedAudio.h"
#include "DesktopChildren.h"
#include "Polling.h"
#include "audio/Recorder.h"
#include "platform/linux/FfmpegAudioFiles.h"
#include "platform/linux/PulseAudioSounds.h"
#include "support/VirtualDispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

using namespace veskaro;
namespace fs = std::filesystem;
using platform::MicrophoneAuthorization;

namespace {

// A PulseAudio server of the test's own, on a socket in a private folder, ended by its pid.
class PulseServer {
public:
    explicit PulseServer(const std::vector<std::string>& modules)
    {
        char name[] = "/tmp/veskaro-pulse-test-XXXXXX";
        directory_ = ::mkdtemp(name);
        socket_ = directory_ + "/native";
        std::vector<std::string> arguments { "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
            "--use-pid-file=no", "--log-target=stderr" };
        for (const auto& module : modules)
            arguments.insert(arguments.end(), { "-L", module });
        arguments.insert(arguments.end(), { "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket_ });
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        std::vector<std::string> variables { "XDG_RUNTIME_DIR=" + directory_, "HOME=" + directory_ };
        for (char** variable = environ; *variable; ++variable) {
            std::string text = *variable;
            if (text.rfind("XDG_RUNTIME_DIR=", 0) != 0 && text.rfind("HOME=", 0) != 0)
                variables.push_back(text);
        }
        std::vector<char*> envp;
        for (auto& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        std::string log = directory_ + "/log";
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawnp(&pid_, "pulseaudio", &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; pid_ > 0 && i < 200 && !fs::exists(socket_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ~PulseServer()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        fs::remove_all(directory_);
    }
    bool running() const { return pid_ > 0 && fs::exists(socket_); }
    std::string address() const { return "unix:" + socket_; }
    std::string log() const
    {
        std::ifstream in(directory_ + "/log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string directory_;
    std::string socket_;
    pid_t pid_ = -1;
};

// Sets an environment variable for the length of a test.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value)
        : name_(name)
    {
        if (const char* old = std::getenv(name))
            previous_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() { previous_ ? ::setenv(name_, previous_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> previous_;
};

bool accessGranted(platform::AudioCapture& capture)
{
    std::promise<bool> answer;
    capture.requestAccess([&](bool granted) { answer.set_value(granted); });
    return answer.get_future().get();
}

std::ptrdiff_t entriesIn(const std::string& directory) { return std::distance(fs::directory_iterator(directory), {}); }

// What `pactl` (on $PULSE_SERVER) prints.
std::string pactl(const std::string& arguments)
{
    std::string output;
    if (FILE* pipe = ::popen(("pactl " + arguments + " 2>/dev/null").c_str(), "r")) {
        char chunk[4096];
        while (std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe))
            output.append(chunk, got);
        ::pclose(pipe);
    }
    return output;
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Starts a stream and waits for its first samples; false when none came.
bool hears(platform::AudioCapture& capture)
{
    auto heard = std::make_shared<std::promise<void>>();
    auto once = std::make_shared<std::atomic<bool>>(false);
    auto stream = capture.start({ 16000, 1 }, [heard, once](const float*, std::size_t frames, platform::AudioFormat) {
        if (frames > 0 && !once->exchange(true))
            heard->set_value();
    });
    bool ready = stream && heard->get_future().wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (stream)
        stream->stop();
    return ready;
}

class PulseAudioCaptureTest : public ::testing::Test {
protected:
    // Starts a server with these modules and points the client library at it; a reason to skip when
    // that cannot be done here.
    std::optional<std::string> serve(const std::vector<std::string>& modules)
    {
        if (std::system("command -v pulseaudio >/dev/null 2>&1") != 0)
            return "pulseaudio is not installed (scripts/setup-deps)";
        server_.emplace(modules);
        if (!server_->running())
            return "could not start a PulseAudio server here: " + server_->log();
        address_.emplace("PULSE_SERVER", server_->address());
        return std::nullopt;
    }
    void stopServer() { server_.reset(); }

private:
    std::optional<PulseServer> server_;
    std::optional<ScopedVariable> address_;
};

TEST_F(PulseAudioCaptureTest, WithoutAServerIsNotAuthorisedAndDoesNotStart)
{
    ScopedVariable address("PULSE_SERVER", "unix:/nonexistent/veskaro-no-server");
    platform::linux_impl::PulseAudioCapture capture;
    EXPECT_EQ(capture.authorizationStatus(), MicrophoneAuthorization::denied);
    EXPECT_EQ(capture.start({ 16000, 1 }, [](const float*, std::size_t, platform::AudioFormat) {}), nullptr);
    EXPECT_FALSE(accessGranted(capture));
    platform::linux_impl::PulseAudioSounds sounds;
    EXPECT_FALSE(sounds.play("Pop"));
}

TEST_F(PulseAudioCaptureTest, AServerWithOnlyAnOutputMonitorIsNotAuthorised)
{
    if (auto reason = serve({ "module-null-sink" }))
        GTEST_SKIP() << *reason;
    platform::linux_impl::PulseAudioCapture capture;
    EXPECT_EQ(capture.authorizationStatus(), MicrophoneAuthorization::denied);
    EXPECT_FALSE(accessGranted(capture));
}

TEST_F(PulseAudioCaptureTest, AStreamThatCannotBeOpenedIsNoStart)
{
    if (auto reason = serve({ "module-sine-source rate=48000 frequency=440" }))
        GTEST_SKIP() << *reason;
    platform::linux_impl::PulseAudioCapture capture;
    ASSERT_EQ(capture.authorizationStatus(), MicrophoneAuthorization::authorized);
    // The source was there a moment ago, but the server is gone when recording begins.
    stopServer();
    EXPECT_EQ(capture.start({ 16000, 1 }, [](const float*, std::size_t, platform::AudioFormat) {}), nullptr);
}

TEST_F(PulseAudioCaptureTest, RecordsFromARealServerThroughTheRecorder)
{
    if (auto reason = serve({ "module-sine-source rate=48000 frequency=440" }))
        GTEST_SKIP() << *reason;
    char name[] = "/tmp/veskaro-pulse-recording-XXXXXX";
    std::string runtime = ::mkdtemp(name);
    ScopedVariable runtimeDirectory("XDG_RUNTIME_DIR", runtime);
    struct Remove {
        std::string path;
        ~Remove() { fs::remove_all(path); }
    } remove { runtime };

    platform::linux_impl::PulseAudioCapture capture;
    platform::linux_impl::FfmpegAudioFiles files;
    test::ScopedInstall<platform::AudioCapture> installCapture(capture);
    test::ScopedInstall<platform::AudioFiles> installFiles(files);
    ASSERT_EQ(capture.authorizationStatus(), MicrophoneAuthorization::authorized);
    EXPECT_TRUE(accessGranted(capture));

    Recorder recorder;
    ASSERT_TRUE(recorder.start());
    EXPECT_EQ(entriesIn(runtime), 1);
    // Wait for the sine to reach the meter, then record a little more.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (recorder.normalizedLevel() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GT(recorder.normalizedLevel(), 0.5);
    EXPECT_TRUE(recorder.isRecording());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    auto audio = recorder.stop();
    ASSERT_TRUE(audio);
    EXPECT_GT(audio->duration, 0.1);
    EXPECT_EQ(entriesIn(runtime), 0);
    auto decoded = test::decodeAudio(audio->data);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->codec, "aac");
    EXPECT_EQ(decoded->sampleRate, 16000);
    EXPECT_EQ(decoded->channels, 1);
    EXPECT_NEAR(decoded->seconds, audio->duration, 0.05);
    EXPECT_GT(decoded->rms, 0.05);
}

// The microphone and the sounds keep one connection for the whole run: a recording adds a stream to
// it, a sound is one request played from the server's cache.
TEST_F(PulseAudioCaptureTest, RecordingsAndSoundsShareOneConnection)
{
    if (auto reason = serve({ "module-sine-source rate=48000 frequency=440", "module-null-sink" }))
        GTEST_SKIP() << *reason;
    platform::linux_impl::PulseAudioCapture capture;
    platform::linux_impl::PulseAudioSounds sounds;
    ASSERT_EQ(capture.authorizationStatus(), MicrophoneAuthorization::authorized);
    EXPECT_TRUE(hears(capture));
    EXPECT_TRUE(hears(capture));

    desktoptest::ChildProcess events({ "pactl", "subscribe" });
    // The first sound plays once the sounds are ready; the subscription may start after it.
    EXPECT_TRUE(desktoptest::eventually(
        [&] {
            return sounds.play("Pop") && events.waitFor("Event 'new' on sink-input", std::chrono::milliseconds(300));
        },
        std::chrono::seconds(10)));
    EXPECT_FALSE(sounds.play("Glass"));
    EXPECT_NE(pactl("list short samples").find("veskaro-voice-audio-volume-change"), std::string::npos);
    EXPECT_EQ(occurrences(pactl("list clients"), "application.name = \"VESKARO Voice\""), 1u);
}

// A sound server that went away and came back is found again: recording needs no restart.
TEST_F(PulseAudioCaptureTest, RecordsAgainOnceTheServerIsBack)
{
    if (auto reason = serve({ "module-sine-source rate=48000 frequency=440" }))
        GTEST_SKIP() << *reason;
    platform::linux_impl::PulseAudioCapture capture;
    ASSERT_EQ(capture.authorizationStatus(), MicrophoneAuthorization::authorized);
    stopServer();
    EXPECT_TRUE(desktoptest::eventually(
        [&] { return capture.authorizationStatus() == MicrophoneAuthorization::denied; }, std::chrono::seconds(5)));
    ASSERT_FALSE(serve({ "module-sine-source rate=48000 frequency=440" }));
    EXPECT_TRUE(
        desktoptest::eventually([&] { return capture.authorizationStatus() == MicrophoneAuthorization::authorized; },
            std::chrono::seconds(10)));
    EXPECT_TRUE(hears(capture));
}

} // namespace
