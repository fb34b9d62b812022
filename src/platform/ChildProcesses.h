#pragma once

#include "platform/Installed.h"

#include <optional>
#include <string>
#include <vector>

namespace veskaro::platform {

struct ProcessResult {
    // The exit status; -1 when the child could not be started, 128 + the signal when one ended it.
    int status = -1;
    // Standard output and standard error together; empty when they were not valid UTF-8.
    std::string output;
};

// Child processes, started without a shell: the arguments reach the program as they are. Any thread.
class ChildProcesses {
public:
    virtual ~ChildProcesses() = default;
    // Runs the program to its end while the caller waits.
    virtual ProcessResult run(const std::string& executable, const std::vector<std::string>& arguments) = 0;
    // Starts the program in a session of its own and returns at once; nobody waits for it and it
    // outlives this process. Its output goes where this process's goes. An errno value when it could
    // not be started.
    virtual std::optional<int> startDetached(const std::string& executable, const std::vector<std::string>& arguments)
        = 0;
    virtual int processIdentifier() = 0;
};

inline ChildProcesses& childProcesses() { return Installed<ChildProcesses>::get(); }

} // namespace veskaro::platform
