#pragma once

#include <string>
#include <vector>

namespace veskaro::platform {

// The process arguments, the executable path first. Set once by main (tests set their own).
const std::vector<std::string>& launchArguments();
void setLaunchArguments(std::vector<std::string> arguments);

} // namespace veskaro::platform
