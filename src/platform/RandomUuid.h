#pragma once

#include <string>

namespace veskaro::platform {

// A new random (version 4) UUID in upper-case hexadecimal with hyphens. Usable from any thread.
std::string randomUuid();

} // namespace veskaro::platform
