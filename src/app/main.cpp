#include "config/Modes.h"
#include "platform/LaunchArguments.h"
#include "platform/linux/FfmpegAudioFiles.h"
#include "platform/linux/InsertionBackends.h"
#include "platform/linux/JsonUserDefaults.h"
#include "platform/linux/PulseAudioCapture.h"
#include "platform/linux/QtDispatcher.h"
#include "platform/linux/SecretCredentialStore.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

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

} // namespace

int main(int argc, char** argv)
{
    veskaro::setApiBase(veskaro::configuredApiBase());
    veskaro::setModes(veskaro::defaultModes());

    std::vector<std::string> arguments(argv, argv + argc);
    veskaro::platform::setLaunchArguments(arguments);

    QApplication app(argc, argv);
    app.setApplicationName("VESKARO Voice");
    app.setQuitOnLastWindowClosed(false);
    quitOnSignals(app);

    veskaro::platform::linux_impl::QtDispatcher dispatcher;
    veskaro::platform::Installed<veskaro::platform::Dispatcher>::set(&dispatcher);
    veskaro::platform::linux_impl::JsonUserDefaults defaults(
        veskaro::platform::linux_impl::JsonUserDefaults::standardPath());
    veskaro::platform::Installed<veskaro::platform::UserDefaults>::set(&defaults);
    veskaro::platform::linux_impl::SecretCredentialStore credentials;
    veskaro::platform::Installed<veskaro::platform::CredentialStore>::set(&credentials);
    veskaro::platform::linux_impl::PulseAudioCapture microphone;
    veskaro::platform::Installed<veskaro::platform::AudioCapture>::set(&microphone);
    veskaro::platform::linux_impl::FfmpegAudioFiles audioFiles;
    veskaro::platform::Installed<veskaro::platform::AudioFiles>::set(&audioFiles);

    // Text insertion: accessibility, the frontmost application, key events, the clipboard, secure input.
    veskaro::platform::linux_impl::InsertionBackends insertionBackends;

    app.exec();
    return 0;
}
