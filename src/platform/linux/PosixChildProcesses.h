#pragma once

#include "platform/ChildProcesses.h"

namespace veskaro::platform::linux_impl {

// posix_spawn without a shell; children get no descriptor of ours beyond the three standard ones,
// default signal handling and an empty signal mask.
class PosixChildProcesses : public ChildProcesses {
public:
    ProcessResult run(const std::string& executable, const std::vector<std::string>& arguments) override;
    std::optional<int> startDetached(const std::string& executable, const std::vector<std::string>& arguments) override;
    int processIdentifier() override;
};

} // namespace veskaro::platform::linux_impl
