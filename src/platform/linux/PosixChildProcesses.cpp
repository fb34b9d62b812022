#include "platform/linux/PosixChildProcesses.h"

#include "platform/linux/Logging.h"

#include <QString>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace veskaro::platform::linux_impl {

namespace {

class Spawn {
public:
    Spawn()
    {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes_, &none);
        // SIGPIPE is ignored in the application; children must not inherit that.
        posix_spawnattr_setsigdefault(&attributes_, &all);
        flags_ = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    }
    ~Spawn()
    {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    Spawn(const Spawn&) = delete;
    Spawn& operator=(const Spawn&) = delete;

    void outputTo(int fd)
    {
        posix_spawn_file_actions_adddup2(&actions_, fd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions_, fd, STDERR_FILENO);
    }
    void newSession() { flags_ |= POSIX_SPAWN_SETSID; }

    // The child's pid, or an errno value.
    std::pair<pid_t, int> start(const std::string& executable, const std::vector<std::string>& arguments)
    {
        posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
        posix_spawnattr_setflags(&attributes_, static_cast<short>(flags_));
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(executable.c_str()));
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        int error = posix_spawn(&pid, executable.c_str(), &actions_, &attributes_, argv.data(), environ);
        return { error == 0 ? pid : -1, error };
    }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
    int flags_ = 0;
};

int waitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

bool isValidUtf8(const std::string& text)
{
    QString decoded = QString::fromUtf8(text);
    return decoded.toUtf8() == QByteArray::fromStdString(text);
}

} // namespace

ProcessResult PosixChildProcesses::run(const std::string& executable, const std::vector<std::string>& arguments)
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return {};
    Spawn spawn;
    spawn.outputTo(pipe[1]);
    auto [pid, error] = spawn.start(executable, arguments);
    ::close(pipe[1]);
    if (pid < 0) {
        ::close(pipe[0]);
        qCDebug(logUpdate) << "cannot start" << executable.c_str() << ":" << strerror(error);
        return {};
    }
    // Read to the end before waiting, so that a child that writes much never blocks on a full pipe.
    std::string output;
    char buffer[65536];
    while (true) {
        ssize_t count = ::read(pipe[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        output.append(buffer, std::size_t(count));
    }
    ::close(pipe[0]);
    ProcessResult result;
    result.status = waitFor(pid);
    if (isValidUtf8(output))
        result.output = std::move(output);
    return result;
}

std::optional<int> PosixChildProcesses::startDetached(
    const std::string& executable, const std::vector<std::string>& arguments)
{
    Spawn spawn;
    spawn.newSession();
    auto [pid, error] = spawn.start(executable, arguments);
    if (pid < 0) {
        qCWarning(logUpdate) << "cannot start" << executable.c_str() << ":" << strerror(error);
        return error;
    }
    return std::nullopt;
}

int PosixChildProcesses::processIdentifier() { return static_cast<int>(::getpid()); }

} // namespace veskaro::platform::linux_impl
