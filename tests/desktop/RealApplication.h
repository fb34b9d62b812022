#pragma once

#include "ApplicationBus.h"
#include "DesktopChildren.h"
#include "XServer.h"
#include "support/TestDictationService.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace veskaro::desktoptest {

// The real executable with its dictation service and a sound server playing a tone, and a GTK entry of
// another process with the focus.
class RealApplication : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A tray host (StatusNotifier watcher with an AT-SPI reader) on the application's bus, started before
    // the application so that its tray item registers there.
    virtual bool wantsTrayHost() const { return false; }
    // One command to the tray host and its answer (see tray_and_alerts.py).
    std::string askTrayHost(const std::string& command);

    // Holds ⌃⌥D while the tone plays; the service's text arrives in the entry.
    void dictate();
    // The settings file of the application, as it is now.
    static std::string storedSettings();
    // The application's floating bar, as it is on the screen now.
    std::optional<XServer::Window> floatingBar();
    // Whether the bar shows, within the limit, the green check mark of an insertion read back and
    // confirmed (it shows for a little over a second).
    bool insertionConfirmed(std::chrono::milliseconds limit = std::chrono::seconds(20));

    std::string spoken = "音声で入力した日本語の文章です。";
    bool openEntry = true; // a GTK entry opens and takes the focus at set-up
    const std::uint16_t controlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    test::TestDictationService service;
    XServer keyboard;
    std::unique_ptr<ChildProcess> sound;
    std::unique_ptr<ApplicationBus> bus;
    std::unique_ptr<ChildProcess> trayHost;
    std::unique_ptr<ChildProcess> app;
    std::unique_ptr<ChildProcess> window;
};

} // namespace veskaro::desktoptest
