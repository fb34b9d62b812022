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

} // namespace
} // namespace veskaro::platform::linux_impl
