#include "app/AppDelegate.h"
#include "config/Modes.h"
#include "platform/LaunchArguments.h"
#include "platform/linux/CanberraSounds.h"
#include "platform/linux/CurlHttpClient.h"
#include "platform/linux/DBusNotifications.h"
#include "platform/linux/DBusSingleInstance.h"
#include "platform/linux/DesktopWorkspace.h"
#include "platform/linux/DisplaySession.h"
#include "platform/linux/FfmpegAudioFiles.h"
#include "platform/linux/InsertionBackends.h"
#include "platform/linux/JsonUserDefaults.h"
#include "platform/linux/LinuxAccessibilityTrust.h"
#include "platform/linux/LogindSessionEvents.h"
#include "platform/linux/PulseAudioCapture.h"
#include "platform/linux/QtApplication.h"
#include "platform/linux/QtDispatcher.h"
#include "platform/linux/QtKeyEventMonitors.h"
#include "platform/linux/QtStatusItem.h"
#include "platform/linux/SecretCredentialStore.h"
#include "platform/linux/XcbHotKeys.h"
#include "platform/linux/XdgAutostart.h"
#include "platform/linux/XkbKeyboardLayout.h"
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

void onTerminationSignal(int)
{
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

template <class Capability, class Implementation> void install(Implementation& implementation)
{
    Installed<Capability>::set(&implementation);
}

} // namespace

int main(int argc, char** argv)
{
    setLaunchArguments(std::vector<std::string>(argv, argv + argc));
    if (auto reason = linux_impl::unsupportedSessionReason()) {
        std::fprintf(stderr, "%s\n", reason->c_str());
        return 1;
    }

    setApiBase(configuredApiBase());
    setModes(defaultModes());

    QApplication app(argc, argv);
    app.setApplicationName("VESKARO Voice");
    app.setWindowIcon(VoiceSettingsMark::icon());
    // An accessory application: no window of its own, and closing its windows does not end it.
    app.setQuitOnLastWindowClosed(false);
    quitOnSignals(app);

    linux_impl::QtDispatcher dispatcher;
    install<Dispatcher>(dispatcher);
    linux_impl::JsonUserDefaults defaults(linux_impl::JsonUserDefaults::standardPath());
    install<UserDefaults>(defaults);
    linux_impl::SecretCredentialStore credentials;
    install<CredentialStore>(credentials);
    linux_impl::CurlHttpClient http;
    install<HttpClient>(http);
    linux_impl::PulseAudioCapture microphone;
    install<AudioCapture>(microphone);
    linux_impl::FfmpegAudioFiles audioFiles;
    install<AudioFiles>(audioFiles);
    linux_impl::QtApplication application;
    install<Application>(application);
    linux_impl::XcbHotKeys hotKeys;
    install<HotKeys>(hotKeys);
    linux_impl::QtStatusItem statusItem;
    install<StatusItem>(statusItem);
    linux_impl::DBusNotifications notifications;
    install<UserNotifications>(notifications);
    linux_impl::CanberraSounds sounds;
    install<SystemSounds>(sounds);
    linux_impl::LogindSessionEvents sessionEvents;
    install<SessionEvents>(sessionEvents);
    linux_impl::LinuxAccessibilityTrust trust;
    install<AccessibilityTrust>(trust);
    linux_impl::DesktopWorkspace workspace;
    install<Workspace>(workspace);
    linux_impl::QtKeyEventMonitors keyEventMonitors;
    install<KeyEventMonitors>(keyEventMonitors);
    linux_impl::XkbKeyboardLayout keyboardLayout;
    install<KeyboardLayout>(keyboardLayout);
    linux_impl::XdgAutostart loginItems(
        linux_impl::XdgAutostart::standardPath(), linux_impl::XdgAutostart::runningExecutable());
    install<LoginItems>(loginItems);

    // Text insertion: accessibility, the frontmost application, key events, the clipboard, secure input.
    linux_impl::InsertionBackends insertionBackends;

    auto delegate = std::make_shared<AppDelegate>();
    linux_impl::DBusSingleInstance instance;
    bool first = instance.claim([weak = std::weak_ptr<AppDelegate>(delegate)] {
        if (auto strong = weak.lock())
            strong->applicationShouldHandleReopen();
    });
    if (!first)
        return 0;

    mainQueue().async([delegate] { delegate->applicationDidFinishLaunching(); });
    app.exec();
    return 0;
}
