#pragma once

namespace veskaro::test {

// A port of 127.0.0.1 on which nothing listens: taken from the system, then released.
int unusedLoopbackPort();

} // namespace veskaro::test
