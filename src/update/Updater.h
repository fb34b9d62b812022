#pragma once

#include <functional>
#include <string>

namespace veskaro {

// The self-updater. Main thread.
class Updater {
public:
    static Updater& shared();

    // Asked before an update is offered or installed; true postpones that step.
    std::function<bool()> isBusy = [] { return false; };

    // Once, at a normal start-up, after isBusy was set.
    void start();
    void check(bool userInitiated);
    static std::string currentVersion();

    bool isStarted() const { return started_; }
    int checkCount() const { return checks_; }

private:
    Updater() = default;
    bool started_ = false;
    int checks_ = 0;
};

} // namespace veskaro
