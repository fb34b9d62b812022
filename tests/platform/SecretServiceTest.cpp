// Runs inside the private desktop session (its own D-Bus session bus), with a keyring daemon of its own.
#include "platform/linux/SecretCredentialStore.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace veskaro;
using platform::CredentialWrite;
using platform::linux_impl::SecretCredentialStore;

namespace {

bool secretServiceAnswers()
{
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return false;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    gboolean owned = false;
    if (reply) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    g_object_unref(bus);
    return owned;
}

// gnome-keyring with a fresh login keyring in a folder of its own, unlocked by the password it reads on
// its standard input.
class KeyringDaemon {
public:
    KeyringDaemon()
    {
        char folder[] = "/tmp/veskaro-keyring-XXXXXX";
        if (!::mkdtemp(folder))
            return;
        folder_ = folder;
        int input[2];
        if (::pipe(input) != 0)
            return;
        // The forked child of this threaded process allocates nothing before it runs a program (it could
        // hang on an allocator lock another thread held): env sets the data folder.
        const std::string dataHome = "XDG_DATA_HOME=" + folder_;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(input[0], STDIN_FILENO);
            ::close(input[0]);
            ::close(input[1]);
            ::execlp("env", "env", dataHome.c_str(), "gnome-keyring-daemon", "--unlock", "--foreground",
                "--components=secrets", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(input[0]);
        [[maybe_unused]] auto written = ::write(input[1], "test", 4);
        ::close(input[1]);
    }
    ~KeyringDaemon()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (!folder_.empty())
            std::filesystem::remove_all(folder_);
    }
    bool waitUntilServing()
    {
        for (int i = 0; i < 100 && pid_ > 0; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            if (secretServiceAnswers())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    pid_t pid_ = -1;
    std::string folder_;
};

} // namespace

TEST(SecretService, TheTokenIsStoredDurablyInTheKeyring)
{
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs the private session bus of scripts/desktop-session";
    if (secretServiceAnswers())
        GTEST_SKIP() << "a Secret Service of someone else's runs on this bus";
    KeyringDaemon daemon;
    if (!daemon.waitUntilServing())
        GTEST_SKIP() << "gnome-keyring-daemon is not available";

    {
        SecretCredentialStore store;
        EXPECT_EQ(store.deviceToken(), std::nullopt);
        EXPECT_EQ(store.setDeviceToken("tok-first"), CredentialWrite::stored);
        EXPECT_EQ(store.setDeviceToken("tok-second"), CredentialWrite::stored) << "one item, replaced";
        EXPECT_FALSE(store.inMemoryOnly());
    }
    SecretCredentialStore later;
    EXPECT_EQ(later.deviceToken(), "tok-second") << "a later run finds the token";
    EXPECT_TRUE(later.removeDeviceToken());
    EXPECT_EQ(SecretCredentialStore().deviceToken(), std::nullopt);
}
