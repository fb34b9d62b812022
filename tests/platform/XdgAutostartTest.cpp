#include "platform/linux/XdgAutostart.h"

#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace veskaro::platform::linux_impl {
namespace {

namespace fs = std::filesystem;

// A private configuration folder, as XDG_CONFIG_HOME would name it.
class Autostart : public ::testing::Test {
protected:
    Autostart()
    {
        char name[] = "/tmp/veskaro-autostart-test-XXXXXX";
        folder = ::mkdtemp(name);
        entry = folder / "config" / "autostart" / "veskaro-voice.desktop";
    }
    ~Autostart() override
    {
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::permissions(entry.parent_path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(folder, ignored);
    }
    // An executable file at `path`, so that the desktop's own reader accepts an entry starting it.
    std::string executable(const std::string& name)
    {
        const fs::path path = folder / name / "veskaro-voice";
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "#!/bin/sh\n";
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }
    std::string read() const
    {
        std::ifstream in(entry);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void write(const std::string& text) const
    {
        fs::create_directories(entry.parent_path());
        std::ofstream(entry) << text;
    }

    fs::path folder;
    fs::path entry;
};

TEST_F(Autostart, ARegisteredEntryStartsThisExecutableAsTheDesktopReadsIt)
{
    for (const char* name : { "plain", "with space", "dollar $HOME and \"quote\"", "back\\slash `tick` 'single'" }) {
        SCOPED_TRACE(name);
        const std::string program = executable(name);
        XdgAutostart item(entry, program);
        EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
        EXPECT_EQ(item.registerMainApp(), std::nullopt);
        EXPECT_EQ(item.status(), LoginItemStatus::enabled);

        // GLib, which the desktop's session starter uses, accepts the entry (it looks for the program)
        // and starts this program: the Exec value unescaped and split as a launch splits it.
        GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
        ASSERT_NE(info, nullptr) << read();
        char* exec = g_desktop_app_info_get_string(info, "Exec");
        gchar** argv = nullptr;
        ASSERT_TRUE(g_shell_parse_argv(exec, nullptr, &argv, nullptr)) << exec;
        EXPECT_EQ(std::string(argv[0]), program) << read();
        EXPECT_EQ(argv[1], nullptr);
        g_strfreev(argv);
        g_free(exec);
        g_object_unref(info);
        EXPECT_EQ(fs::status(entry).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

        EXPECT_EQ(item.unregisterMainApp(), std::nullopt);
        EXPECT_FALSE(fs::exists(entry));
        EXPECT_EQ(item.unregisterMainApp(), std::nullopt) << "removing a missing entry succeeds";
    }
    EXPECT_EQ(fs::status(entry.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all)
        << "a folder made for the entry is private";
}

TEST_F(Autostart, OnlyOurOwnEnabledEntryCountsAsEnabled)
{
    const std::string program = executable("app");
    struct Case {
        std::string text;
        LoginItemStatus status;
    };
    const std::string exec = "Exec=" + XdgAutostart::execArgument(program) + "\n";
    const Case cases[] = {
        { "[Desktop Entry]\nType=Application\n" + exec, LoginItemStatus::enabled },
        { "[Desktop Entry]\n" + exec + "Hidden=true\n", LoginItemStatus::notRegistered },
        { "[Desktop Entry]\n" + exec + "X-GNOME-Autostart-enabled=false\n", LoginItemStatus::notRegistered },
        { "[Desktop Entry]\nExec=/usr/bin/another-program\n", LoginItemStatus::notRegistered },
        { "[Desktop Entry]\nExec=" + program + "-old\n", LoginItemStatus::notRegistered },
        { "[Other Group]\n" + exec, LoginItemStatus::notRegistered },
        { "# a comment\n[Desktop Entry]\nName=x\n  " + exec + "Hidden=false\n", LoginItemStatus::enabled },
        { "[Desktop Entry]\nExec=\"unterminated\n", LoginItemStatus::notRegistered },
        // A key given twice: the last one counts, as the session reads it.
        { "[Desktop Entry]\n" + exec + "Hidden=false\nHidden=true\n", LoginItemStatus::notRegistered },
        { "[Desktop Entry]\nExec=/usr/bin/another-program\n" + exec, LoginItemStatus::enabled },
        { "[Desktop Entry]\n" + exec + "[Other Group]\nHidden=true\n[Desktop Entry]\nName=x\n",
            LoginItemStatus::enabled },
    };
    XdgAutostart item(entry, program);
    for (const Case& c : cases) {
        write(c.text);
        EXPECT_EQ(item.status(), c.status) << c.text;
        // The same answer as the desktop's own reader gives.
        GKeyFile* file = g_key_file_new();
        if (g_key_file_load_from_file(file, entry.c_str(), G_KEY_FILE_NONE, nullptr)) {
            char* stored = g_key_file_get_value(file, "Desktop Entry", "Exec", nullptr);
            const bool ours = stored && XdgAutostart::execProgram(stored) == program;
            const bool hidden = g_key_file_get_boolean(file, "Desktop Entry", "Hidden", nullptr);
            const bool off = g_key_file_has_key(file, "Desktop Entry", "X-GNOME-Autostart-enabled", nullptr)
                && !g_key_file_get_boolean(file, "Desktop Entry", "X-GNOME-Autostart-enabled", nullptr);
            EXPECT_EQ(ours && !hidden && !off, c.status == LoginItemStatus::enabled) << c.text;
            g_free(stored);
        }
        g_key_file_free(file);
    }
}

TEST_F(Autostart, PlacesWhereNothingCanBeWrittenOrRemovedAreReported)
{
    // Nothing can be made under /proc, not even by root.
    XdgAutostart item("/proc/veskaro-voice-test/autostart/veskaro-voice.desktop", executable("app"));
    auto failure = item.registerMainApp();
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("/proc/veskaro-voice-test"), std::string::npos) << *failure;
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);

    // A file that cannot be replaced or removed, not even by root: both changes say so.
    XdgAutostart fixed("/proc/version", executable("app"));
    EXPECT_EQ(fixed.status(), LoginItemStatus::notRegistered);
    for (auto change : { &XdgAutostart::registerMainApp, &XdgAutostart::unregisterMainApp }) {
        failure = (fixed.*change)();
        ASSERT_TRUE(failure);
        EXPECT_NE(failure->find("/proc/version"), std::string::npos) << *failure;
    }
    EXPECT_TRUE(fs::exists("/proc/version"));
}

TEST_F(Autostart, AReadOnlyFolderIsReportedAndChangesNothing)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    const std::string program = executable("app");
    write("[Desktop Entry]\nExec=/usr/bin/another-program\n");
    fs::permissions(entry.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    XdgAutostart item(entry, program);
    auto failure = item.registerMainApp();
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find(entry.string()), std::string::npos) << *failure;
    EXPECT_EQ(read(), "[Desktop Entry]\nExec=/usr/bin/another-program\n") << "the old entry is untouched";
    EXPECT_TRUE(item.unregisterMainApp()) << "a read-only folder keeps its entry";
    EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator()), 1)
        << "no temporary file left behind";
}

TEST(AutostartEntry, PathsThatNoEntryCanHoldAreRefused)
{
    for (const std::string& path : { std::string(""), std::string("relative/veskaro-voice"),
             std::string("/tmp/bad\x01name"), std::string("/tmp/\xff\xfe"), std::string("/tmp/100%/veskaro-voice") })
        EXPECT_FALSE(XdgAutostart::entryText(path)) << path;
    XdgAutostart unknown("/tmp/never-written.desktop", "");
    EXPECT_TRUE(unknown.registerMainApp());
    EXPECT_EQ(XdgAutostart::execProgram("\"/a b/c\" --flag"), "/a b/c");
    EXPECT_EQ(XdgAutostart::execProgram("/usr/bin/x %U"), "/usr/bin/x");
    EXPECT_EQ(XdgAutostart::execProgram("%f"), std::nullopt);
}

} // namespace
} // namespace veskaro::platform::linux_impl
