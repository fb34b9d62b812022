#include "app/AppDelegate.h"
#include "app/LaunchOptions.h"
#include "bar/HUD.h"
#include "bar/VoiceHUDPanel.h"
#include "config/Modes.h"
#include "onboarding/OnboardingQtWindow.h"
#include "onboarding/OnboardingWindowController.h"
#include "platform/LaunchArguments.h"
#include "platform/SingleInstance.h"
#include "platform/linux/DBusNotifications.h"
#include "platform/linux/DisplaySession.h"
#include "platform/linux/ExitDeadline.h"
#include "platform/linux/LinuxPlatform.h"
#include "settings/VoiceSettingsMark.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace veskaro;
using namespace veskaro::platform;

namespace {

int signalPipe[2] = { -1, -1 };
constexpr double quitCleanUpLimit = 3.0;
constexpr int refusalNoticeWait = 2000; // milliseconds

void onTerminationSignal(int signal)
{
    linux_impl::ExitDeadline::arm(128 + signal, signal);
    char byte = 1;
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the event loop cleanly, so that temporary files and grabs are released.
void quitOnSignals(QCoreApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] { app.quit(); });
    struct sigaction action { };
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    setLaunchArguments(std::vector<std::string>(argv, argv + argc));
    // A peer that closes a pipe or socket early must give an error, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (auto reason = linux_impl::unsupportedSessionReason()) {
        std::fprintf(stderr, "%s\n", reason->c_str());
        // Started from a menu or at login, nobody reads standard error: the desktop shows the reason.
        QCoreApplication core(argc, argv);
        linux_impl::deliverBeforeExit("VESKARO Voice", *reason, refusalNoticeWait);
        return 1;
    }

    setApiBase(configuredApiBase());
    setModes(defaultModes());

    QApplication app(argc, argv);
    app.setApplicationName("VESKARO Voice");
    app.setWindowIcon(VoiceSettingsMark::icon());
    // An accessory application: no window of its own, and closing its windows does not end it.
    app.setQuitOnLastWindowClosed(false);
    linux_impl::ExitDeadline::start();
    quitOnSignals(app);

    linux_impl::LinuxPlatform linuxPlatform;
    HUD::shared().setPanelFactory([](VoiceHUDModel& model) { return std::make_unique<VoiceHUDPanel>(model); });
    OnboardingWindowController::shared().setWindowFactory([](OnboardingModel& model, std::function<void()> willClose) {
        return std::make_unique<OnboardingQtWindow>(model, std::move(willClose));
    });

    auto delegate = std::make_shared<AppDelegate>();
    // A preview only shows a window: it runs beside the application and neither takes its name nor
    // hands itself over to it.
    bool preview = hasArgument(launchArguments(), "--ui-preview");
    if (!preview && !singleInstance().claim([weak = std::weak_ptr<AppDelegate>(delegate)] {
            if (auto strong = weak.lock())
                strong->applicationShouldHandleReopen();
        })) {
        linux_impl::ExitDeadline::arm(0, 0, quitCleanUpLimit);
        return 0;
    }

    mainQueue().async([delegate] { delegate->applicationDidFinishLaunching(); });
    app.exec();
    // Room for the clean-up, a clipboard handed to the desktop's clipboard manager included, but no
    // more: a peer that never answers must not keep a quit application alive.
    linux_impl::ExitDeadline::arm(0, 0, quitCleanUpLimit);
    return 0;
}
