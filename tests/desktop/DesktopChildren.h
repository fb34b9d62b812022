#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace veskaro::desktoptest {

// A child process with its standard output on a pipe, ended by its pid when the owner goes. The pipe
// is drained all the time, so that a chatty child never blocks on a full pipe while nobody reads.
class ChildProcess {
public:
    explicit ChildProcess(
        const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // The next line the child printed, or nothing when none came before the deadline.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Reads lines until one starts with `prefix`; answers it.
    std::optional<std::string> waitFor(const std::string& prefix, std::chrono::milliseconds timeout);
    void send(const std::string& line);
    // The exit status once the child has ended by itself within the limit (-1 for a signal).
    std::optional<int> waitExit(std::chrono::milliseconds limit);
    // Ends the child (SIGTERM, then SIGKILL) and waits for it.
    void stop();
    // True once the child has ended by itself; it is then reaped.
    bool exited();

private:
    void drain();

    pid_t pid_ = -1;
    int out_ = -1;
    int in_ = -1;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::string buffer_;
    bool ended_ = false;
    std::thread reader_;
};

// A session bus of the application's own that starts no services (the session's keyring would be
// activated by the first stored token and ask for a new keyring's password, grabbing the keyboard).
// Its socket is `name` in $XDG_RUNTIME_DIR.
class QuietBus {
public:
    explicit QuietBus(const std::string& name);
    const std::string& address() const { return address_; }

private:
    std::string address_;
    std::unique_ptr<ChildProcess> daemon_;
};

// A private sound server whose default source is a sine tone, so that a recorder hears something; on
// the session's runtime folder socket.
std::unique_ptr<ChildProcess> startSineSoundServer();

// Hex of bytes, so that texts travel as one field of one line.
std::string hex(const std::string& bytes);
std::string unhex(const std::string& text);
// Size and FNV-1a hash of bytes: equal fingerprints mean equal bytes, for all practical purposes.
std::string fingerprint(const std::string& bytes);

// The text a field window last reported for `field`, waiting up to `timeout` for it to become `expected`.
std::optional<std::string> waitForFieldText(ChildProcess& window, const std::string& field, const std::string& expected,
    std::chrono::milliseconds timeout = std::chrono::seconds(5));

// The qt child modes of a test binary (see QtFields.cpp): answers an exit status, or nothing when
// argv names no child mode.
std::optional<int> runQtChild(int argc, char** argv);

// The bytes the clipboard owner child offers as "image/png".
std::string clipboardImageBytes();
inline constexpr const char* clipboardText = "コピーした文";

// The command that opens a window of test fields with `field` focused: "gtk entry", "gtk text",
// "gtk password" (GTK 3), "qt line", "qt text", "qt password" (this test binary as a Qt child).
const std::string& selfPath();
std::vector<std::string> fieldWindow(const std::string& field);

// What a separate Qt client reads from the clipboard: format → fingerprint, without the owner's own
// answers (TARGETS, TIMESTAMP, MULTIPLE, SAVE_TARGETS).
std::map<std::string, std::string> clipboardSeenByQt();

// A field name as a test parameter name ("gtk entry" → "gtk_entry").
std::string parameterName(std::string field);

// Turns the accessibility bus on, as a user does in the desktop's accessibility settings.
void enableAccessibilityBus();

// The main function of a desktop test binary: runs a child mode when asked for one; otherwise turns
// the accessibility bus on, creates the application object (with `gui`, one that has fonts and
// windows) and runs the tests.
int desktopTestMain(int argc, char** argv, bool gui = false);

} // namespace veskaro::desktoptest
