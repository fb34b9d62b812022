#include "platform/linux/DesktopApplications.h"
#include "platform/linux/DesktopWorkspace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace veskaro::platform::linux_impl {
namespace {

namespace fs = std::filesystem;

TEST(DesktopWorkspace, SettingsCommandsForTheRunningDesktopFirst)
{
    auto gnome = settingsCommands("com.apple.Keyboard-Settings.extension", std::nullopt, "ubuntu:GNOME");
    ASSERT_FALSE(gnome.empty());
    EXPECT_EQ(gnome.front(), (Arguments { "gnome-control-center", "keyboard" }));
    auto kde = settingsCommands("com.apple.preference.keyboard", std::nullopt, "KDE");
    EXPECT_EQ(kde.front(), (Arguments { "systemsettings", "kcm_keyboard" }));
    EXPECT_EQ(kde.size(), gnome.size());

    EXPECT_EQ(settingsCommands("com.apple.preference.security", "Privacy_Accessibility", "GNOME").front(),
        (Arguments { "gnome-control-center", "universal-access" }));
    EXPECT_EQ(settingsCommands("com.apple.preference.security", "Privacy_Microphone", "").back(),
        (Arguments { "pavucontrol", "--tab=4" }));
    EXPECT_TRUE(settingsCommands("com.apple.preference.security", std::nullopt, "GNOME").empty());
    EXPECT_TRUE(settingsCommands("com.example.unknown", std::nullopt, "GNOME").empty());
}

// Programs are stand-in scripts in a directory of their own, which write their arguments down.
class SpawnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("veskaro-workspace-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        ::setenv("PATH", dir.c_str(), 1);
    }
    void TearDown() override
    {
        ::setenv("PATH", savedPath.c_str(), 1);
        fs::remove_all(dir);
    }
    void addProgram(const std::string& name)
    {
        fs::path program = dir / name;
        std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
                                  "/bin/mv \"$0.args.tmp\" \"$0.args\"\n";
        fs::permissions(program, fs::perms::owner_all);
    }
    // Waits for the program to have run, with a deadline.
    std::optional<std::string> argumentsOf(const std::string& name)
    {
        fs::path file = dir / (name + ".args");
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!fs::exists(file))
            return std::nullopt;
        std::stringstream text;
        text << std::ifstream(file).rdbuf();
        return text.str();
    }

    fs::path dir;
    std::string savedPath;
    DesktopWorkspace workspace;
};

TEST_F(SpawnTest, URLsGoToXdgOpenVerbatimWithoutAShell)
{
    EXPECT_FALSE(workspace.openURL("https://example.com")); // no xdg-open yet
    addProgram("xdg-open");
    const std::string url = "https://example.com/a?b=$(touch injected);c='d' e";
    EXPECT_TRUE(workspace.openURL(url));
    EXPECT_EQ(argumentsOf("xdg-open"), url + "\n");
    EXPECT_FALSE(fs::exists(dir / "injected"));
    for (const char* refused : { "-e", "example.com/page", "", ":x", "https://a\nb", "1http://x" })
        EXPECT_FALSE(workspace.openURL(refused)) << refused;
}

TEST_F(SpawnTest, SettingsPanesUseTheFirstProgramThatExists)
{
    EXPECT_FALSE(workspace.openSettingsPane("com.apple.Keyboard-Settings.extension", std::nullopt));
    addProgram("xfce4-keyboard-settings");
    EXPECT_TRUE(workspace.openURL("x-apple.systempreferences:com.apple.preference.keyboard"));
    EXPECT_EQ(argumentsOf("xfce4-keyboard-settings"), "");
    addProgram("pavucontrol");
    EXPECT_TRUE(workspace.openURL("x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone"));
    EXPECT_EQ(argumentsOf("pavucontrol"), "--tab=4\n");
    EXPECT_FALSE(workspace.openSettingsPane("com.example.unknown", std::nullopt));
}

TEST(DesktopApplications, ExecLinesBecomeArgumentsWithoutTheirFieldCodes)
{
    using Command = std::optional<Arguments>;
    struct Case {
        const char* entry;
        Command command;
    };
    const std::string head = "[Desktop Entry]\nType=Application\nName=Editor\n";
    const Case cases[] = {
        { "Exec=gedit %U", Arguments { "gedit" } },
        { "Exec=\"/opt/my editor/ed\" --new-window %F", Arguments { "/opt/my editor/ed", "--new-window" } },
        { "Exec=ed \"a \\\\\"q\\\\\" b\" ''", Arguments { "ed", "a \"q\" b", "''" } },
        { "Exec=ed \"\" x%fy 100%%", Arguments { "ed", "", "xy", "100%" } },
        { "Exec=ed\\sone", Arguments { "ed", "one" } }, // the value is unescaped before it is split
        { "Exec[ja]=ja\nExec=ed", Arguments { "ed" } },
        { "Exec=ed %z", std::nullopt }, // not a field code
        { "Exec=\"ed", std::nullopt },
        { "Exec=%U", std::nullopt },
        { "Exec=vim %F\nTerminal=true", std::nullopt },
        { "Exec=ed\nHidden=true", std::nullopt },
        { "Name=No command", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktopEntryCommand(head + c.entry + "\n"), c.command) << c.entry;
    EXPECT_EQ(desktopEntryCommand("[Desktop Action new]\nExec=other\n[Desktop Entry]\nExec=ed\n"), Arguments { "ed" });
}

// XDG folders in a directory of the test's own.
class XdgTest : public ::testing::Test {
protected:
    XdgTest()
    {
        root = fs::temp_directory_path() / ("veskaro-xdg-" + std::to_string(::getpid()));
        fs::create_directories(root);
        directories.configHome = (root / "config").string();
        directories.configDirs = { (root / "etc").string() };
        directories.dataHome = (root / "home-data").string();
        directories.dataDirs = { (root / "data").string() };
        directories.currentDesktop = "ubuntu:GNOME";
    }
    ~XdgTest() override { fs::remove_all(root); }
    void write(const std::string& relative, const std::string& text)
    {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << text;
    }

    fs::path root;
    XdgDirectories directories;
};

TEST_F(XdgTest, DefaultsComeFirstInLookupOrderThenAssociationsThenTheCache)
{
    write("config/mimeapps.list",
        "[Added Associations]\ntext/plain=added.desktop;\n[Default Applications]\n"
        "text/html=web.desktop\ntext/plain = user.desktop;\n");
    write("config/gnome-mimeapps.list", "[Default Applications]\ntext/plain=gnome.desktop\n");
    write("data/applications/mimeapps.list", "[Default Applications]\ntext/plain=system.desktop;user.desktop\n");
    write("data/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=cached.desktop;system.desktop;\n");
    EXPECT_EQ(applicationsFor("text/plain", directories),
        (std::vector<std::string> {
            "gnome.desktop", "user.desktop", "system.desktop", "added.desktop", "cached.desktop" }));
    EXPECT_TRUE(applicationsFor("image/png", directories).empty());
}

TEST_F(XdgTest, DesktopIdsMayNameSubfoldersAndNeverLeaveTheApplicationsFolders)
{
    write("home-data/applications/kde/ed.desktop", "x");
    write("data/applications/plain.desktop", "x");
    EXPECT_EQ(
        desktopEntryPath("kde-ed.desktop", directories), (root / "home-data/applications/kde/ed.desktop").string());
    EXPECT_EQ(desktopEntryPath("plain.desktop", directories), (root / "data/applications/plain.desktop").string());
    write("secret.desktop", "x");
    for (const char* id : { "../../secret.desktop", "..", "missing.desktop", "" })
        EXPECT_EQ(desktopEntryPath(id, directories), std::nullopt) << id;
}

TEST_F(SpawnTest, NotesIsTheDefaultTextEditorStartedFromItsDesktopEntry)
{
    const fs::path data = dir / "data";
    fs::create_directories(data / "applications");
    std::ofstream(data / "applications" / "mimeapps.list")
        << "[Default Applications]\ntext/plain=broken.desktop;editor.desktop\n";
    std::ofstream(data / "applications" / "broken.desktop") << "[Desktop Entry]\nExec=\"unterminated\n";
    std::ofstream(data / "applications" / "editor.desktop")
        << "[Desktop Entry]\nExec=" << (dir / "editor").string() << " --new-window %U\n";
    addProgram("editor");
    const char* saved = std::getenv("XDG_DATA_DIRS");
    const std::string savedDirs = saved ? saved : "";
    ::setenv("XDG_DATA_DIRS", data.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "none").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "none").c_str(), 1);
    EXPECT_FALSE(workspace.openApplication("/Applications/Unknown.app"));
    EXPECT_TRUE(workspace.openApplication("/System/Applications/Notes.app"));
    EXPECT_EQ(argumentsOf("editor"), "--new-window\n");
    ::setenv("XDG_DATA_DIRS", savedDirs.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace veskaro::platform::linux_impl
