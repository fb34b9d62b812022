#pragma once

namespace veskaro::test {

// The application's single shared instances as a new run has them, when this object is made and again
// when it goes, so that no test sees what an earlier one left: the insertion engine's statics, the
// bar's observers, the settings window and the guide started over. What needs the stored settings is reset
// only while a user defaults implementation is installed.
class FreshSingletons {
public:
    FreshSingletons() { reset(); }
    ~FreshSingletons() { reset(); }
    FreshSingletons(const FreshSingletons&) = delete;
    FreshSingletons& operator=(const FreshSingletons&) = delete;

    static void reset();
};

} // namespace veskaro::test
