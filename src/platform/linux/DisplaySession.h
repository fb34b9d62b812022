#pragma once

#include <optional>
#include <string>

namespace veskaro::platform::linux_impl {

// Why this session cannot run the application (it needs X11 for global keys, key events and the
// clipboard of other applications), or none when it can. Reads the environment only.
std::optional<std::string> unsupportedSessionReason();

} // namespace veskaro::platform::linux_impl
