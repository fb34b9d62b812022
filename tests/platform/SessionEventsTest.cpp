// Sleep and session notices from a mock logind on the session bus: suspend, lock, and the session
// turning inactive each arrive once on the main queue; waking up and becoming active do not.
#include "platform/linux/LogindSessionEvents.h"
#include "platform/linux/QtDispatcher.h"

#include "Polling.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace veskaro;
using namespace veskaro::platform;
using namespace std::chrono_literals;

namespace {

const QString logind = "org.freedesktop.login1";
const QString sessionPath = "/org/freedesktop/login1/session/auto";

bool call(const QString& path, const QString& interface, const QString& method, const QVariantList& args = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(logind, path, interface, method);
    message.setArguments(args);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

TEST(SessionEvents, SleepLockAndInactiveSessionAreReported)
{
    pid_t mock = fork();
    ASSERT_GE(mock, 0);
    if (mock == 0) {
        execl("/usr/bin/python3", "python3", "-m", "dbusmock", "--session", "--template", "logind",
            static_cast<char*>(nullptr));
        _exit(127);
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    desktoptest::eventually([&] { return bus.interface()->isServiceRegistered(logind).value(); }, 10s);
    ASSERT_TRUE(bus.interface()->isServiceRegistered(logind).value()) << "python3-dbusmock did not start";
    ASSERT_TRUE(call("/org/freedesktop/login1", "org.freedesktop.DBus.Mock", "AddSession",
        { "auto", "seat0", 1000u, "user", true }));

    linux_impl::QtDispatcher dispatcher;
    Installed<Dispatcher>::set(&dispatcher);
    std::vector<SessionEvent> events;
    {
        linux_impl::LogindSessionEvents notices(bus);
        notices.setHandler([&](SessionEvent event) { events.push_back(event); });

        auto emitSleep = [&](bool starting) {
            call("/org/freedesktop/login1", "org.freedesktop.DBus.Mock", "EmitSignal",
                { "org.freedesktop.login1.Manager", "PrepareForSleep", "b", QVariantList { starting } });
        };
        emitSleep(true);
        emitSleep(false);
        desktoptest::eventually([&] { return events.size() >= 1; }, 3s);
        ASSERT_EQ(events, std::vector<SessionEvent> { SessionEvent::willSleep });

        ASSERT_TRUE(call(sessionPath, "org.freedesktop.login1.Session", "Lock"));
        desktoptest::eventually([&] { return events.size() >= 2; }, 3s);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[1], SessionEvent::sessionResignedActive);

        for (bool active : { true, false }) {
            QVariantMap changed { { "Active", active } };
            call(sessionPath, "org.freedesktop.DBus.Mock", "EmitSignal",
                { "org.freedesktop.DBus.Properties", "PropertiesChanged", "sa{sv}as",
                    QVariantList { "org.freedesktop.login1.Session", changed, QStringList() } });
        }
        desktoptest::eventually([&] { return events.size() >= 3; }, 3s);
        desktoptest::settle(200ms);
        EXPECT_EQ(events.size(), 3u) << "only the change to inactive counts";
    }
    Installed<Dispatcher>::set(nullptr);
    kill(mock, SIGTERM);
    waitpid(mock, nullptr, 0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
