#pragma once

#include "platform/Dispatch.h"
#include "platform/HttpClient.h"
#include "update/MacUpdateManifest.h"

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veskaro {

// The self-updater: checks the service's manifest after launch, every 3 hours once 20 hours have
// passed, and on request; offers a newer version, downloads, verifies and stages it, swaps it in
// once the application is idle and quits; announces the result at the next launch. Main thread.
class Updater : public std::enable_shared_from_this<Updater> {
public:
    // The application's one updater. Tests make their own.
    static Updater& shared();
    Updater() = default;
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    // Asked before an update is offered or swapped in; true postpones that step.
    std::function<bool()> isBusy = [] { return false; };

    // Once, at a normal start-up, after isBusy was set.
    void start();
    void check(bool userInitiated);
    // The running bundle's "CFBundleShortVersionString", or "0". Any thread.
    static std::string currentVersion();

    static std::string manifestURL();
    static std::string downloadPage();

    static constexpr double firstCheckDelay = 60;
    static constexpr double timerInterval = 10'800;
    static constexpr double checkAge = 72'000;
    static constexpr double checkTimeout = 15;
    static constexpr double offerRetryDelay = 120;
    static constexpr double swapWaitStep = 2;
    static constexpr double swapWaitLimit = 300;
    static constexpr double quitDelay = 0.8;

private:
    struct Alert {
        std::string message;
        std::string informativeText;
        std::vector<std::string> buttons;
        std::function<void(int)> chosen;
    };

    void handleManifest(const platform::HttpResponse& response, bool userInitiated);
    void offer(const MacUpdateManifest& manifest, bool userInitiated);
    void install(const MacUpdateManifest& manifest);
    void finish(std::string current, std::string staged, std::string work, std::string version, double waited);
    void manualFallback(std::exception_ptr error);
    void announceIfUpdated();
    void tellUpToDate();
    void tellCheckFailed();
    // One alert at a time: one asked for while another is open is shown after it.
    void present(Alert alert);
    void scheduleChecks();
    std::weak_ptr<Updater> weak() { return weak_from_this(); }

    platform::WorkItemPtr timer_;
    platform::WorkItemPtr firstCheck_;
    std::optional<double> lastCheck_;
    bool checking_ = false;
    bool installing_ = false;
    // The offer waiting for the application to be idle, or on screen.
    bool offerPending_ = false;
    bool alertOpen_ = false;
    std::deque<Alert> queuedAlerts_;
};

} // namespace veskaro
