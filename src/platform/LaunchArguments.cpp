#include "platform/LaunchArguments.h"

namespace veskaro::platform {

namespace {
std::vector<std::string>& storage()
{
    static std::vector<std::string> arguments;
    return arguments;
}
} // namespace

const std::vector<std::string>& launchArguments() { return storage(); }

void setLaunchArguments(std::vector<std::string> arguments) { storage() = std::move(arguments); }

} // namespace veskaro::platform
