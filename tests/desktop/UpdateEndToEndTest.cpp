// Self-update with the real executable: a bundle of version 1.0.0 signed here, a loopback service with a
// manifest and a signed 1.0.1 image, the test keys trusted through the environment. "アップデートを確認…"
// is clicked in the tray menu (a StatusNotifier host of the test's) and "入れ替える" pressed over AT-SPI;
// the swap script exchanges the bundles once the application has quit and starts the new one.
#include "DesktopChildren.h"
#include "Polling.h"
#include "TestUpdateService.h"
#include "UpdateFixtures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace veskaro::desktoptest {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Processes whose executable is this file (not one that was replaced under them).
std::vector<pid_t> processesRunning(const std::string& executable)
{
    std::vector<pid_t> found;
    for (auto& entry : fs::directory_iterator("/proc")) {
        std::error_code error;
        auto target = fs::read_symlink(entry.path() / "exe", error);
        if (!error && target == executable)
            found.push_back(static_cast<pid_t>(std::stol(entry.path().filename().string())));
    }
    return found;
}

// Processes whose command line names something inside the folder: the application, the swap script
// and what it starts.
std::vector<pid_t> processesUsing(const std::string& folder)
{
    std::vector<pid_t> found;
    for (auto& entry : fs::directory_iterator("/proc")) {
        std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string line;
        try {
            std::ifstream file(entry.path() / "cmdline");
            line.assign(std::istreambuf_iterator<char>(file), {});
        } catch (const std::ios_base::failure&) {
            continue; // the process ended while it was read
        }
        if (line.find(folder) != std::string::npos)
            found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

class SelfUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::getenv("DISPLAY") && std::getenv("XDG_RUNTIME_DIR")) << "run inside scripts/desktop-session";
        fs::remove_all(std::string(std::getenv("XDG_CONFIG_HOME")) + "/veskaro-voice");
        host = std::make_unique<ChildProcess>(
            std::vector<std::string> { VESKARO_SYSTEM_PYTHON, VESKARO_TRAY_AND_ALERTS });
        ASSERT_EQ(host->readLine(20s), "ready");
        realBundle(app, "1.0.0");
    }
    void TearDown() override
    {
        if (running)
            running->stop();
        // A swap script still at work and the application it starts are no children of ours: they are
        // ended by their pids, until none is left (they hold the test's output open).
        eventually(
            [&] {
                auto left = processesUsing(folder.path());
                for (pid_t pid : left)
                    ::kill(pid, SIGTERM);
                return left.empty();
            },
            20s, Events::leave);
        if (host)
            host->send("quit");
    }

    // The application as built, with this version, signed and notarized with the test keys.
    void realBundle(const std::string& bundle, const std::string& version)
    {
        fs::create_directories(fs::path(bundle).parent_path());
        fs::copy(VESKARO_BUNDLE_DIR, bundle, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        test::writeInfoPlist(bundle, version);
        test::signAndNotarize(bundle);
    }
    void publish(const std::string& bundle, const std::string& version)
    {
        std::string image = folder / ("VESKARO-" + version + ".dmg");
        test::pack(bundle, image);
        service.publishImage(version, "VESKARO-" + version + ".dmg", image);
    }
    void launch()
    {
        std::string temporary = folder / "tmp";
        fs::create_directories(temporary);
        const auto& keys = test::TestSigningKeys::shared();
        running = std::make_unique<ChildProcess>(std::vector<std::string> { executable() },
            std::vector<std::pair<std::string, std::string>> { { "VESKARO_API_BASE", service.baseUrl() },
                { "VESKARO_UPDATE_TEAM_KEYS", keys.teamKeysSetting() },
                { "VESKARO_UPDATE_NOTARY_KEYS", keys.notaryKeysSetting() },
                // The work folder of the update stays after a swap: it goes with the test's folder.
                { "TMPDIR", temporary } });
    }
    std::string command(const std::string& line)
    {
        host->send(line);
        return host->readLine(150s).value_or("no answer");
    }
    std::string executable() const { return app + "/Contents/MacOS/veskaro-voice"; }
    std::string version() const
    {
        std::ifstream plist(app + "/Contents/Info.plist");
        std::string text((std::istreambuf_iterator<char>(plist)), {});
        // Between the two renames of the swap there is no bundle at all.
        auto key = text.find("CFBundleShortVersionString");
        auto start = key == std::string::npos ? key : text.find("<string>", key);
        if (start == std::string::npos)
            return "";
        start += 8;
        return text.substr(start, text.find("</string>", start) - start);
    }
    std::vector<std::string> applicationsFolder() const
    {
        std::vector<std::string> names;
        for (auto& entry : fs::directory_iterator(folder / "Applications"))
            names.push_back(entry.path().filename().string());
        return names;
    }
    std::string defaults() const
    {
        std::ifstream file(std::string(std::getenv("XDG_CONFIG_HOME")) + "/veskaro-voice/defaults.json");
        return std::string((std::istreambuf_iterator<char>(file)), {});
    }

    test::TemporaryFolder folder;
    std::string app = folder / "Applications/VESKARO Voice.app";
    test::TestUpdateService service;
    std::unique_ptr<ChildProcess> host;
    std::unique_ptr<ChildProcess> running;
};

TEST_F(SelfUpdate, TheNewVersionReplacesTheBundleAndStartsInItsPlace)
{
    std::string next = folder / "build-1.0.1/VESKARO Voice.app";
    realBundle(next, "1.0.1");
    publish(next, "1.0.1");
    launch();
    ASSERT_EQ(command("click アップデートを確認…"), "ok");
    ASSERT_EQ(command("press 入れ替える"), "ok");

    ASSERT_TRUE(eventually([&] { return running->exited(); }, 60s, Events::leave))
        << "the application did not quit for the swap";
    ASSERT_TRUE(
        eventually([&] { return version() == "1.0.1" && !processesRunning(executable()).empty(); }, 90s, Events::leave))
        << "version on disk " << version();
    EXPECT_EQ(applicationsFolder(), std::vector<std::string> { "VESKARO Voice.app" })
        << "no staged or previous copy is left";
    EXPECT_EQ(command("find VESKARO Voice 1.0.1 になりました"), "ok") << "the relaunched bar announces the version";
    EXPECT_TRUE(eventually([&] { return defaults().find("update_target") == std::string::npos; }, 10s, Events::leave));
}

TEST_F(SelfUpdate, ATamperedImageIsRefusedAndTheRunningVersionStays)
{
    std::string next = folder / "build-1.0.1/VESKARO Voice.app";
    realBundle(next, "1.0.1");
    test::writeFile(next + "/Contents/Resources/added-after-signing", "x");
    publish(next, "1.0.1");
    launch();
    ASSERT_EQ(command("click アップデートを確認…"), "ok");
    ASSERT_EQ(command("press 入れ替える"), "ok");
    auto alert = command("alert 新しい版は、手で入れてください");
    ASSERT_EQ(alert.rfind("alert\t", 0), 0u) << alert;
    EXPECT_NE(unhex(alert.substr(6)).find("新しい版の署名が、このアプリと同じ発行元のものではありませんでした。"),
        std::string::npos);
    ASSERT_EQ(command("press 閉じる"), "ok");

    EXPECT_FALSE(running->exited()) << "1.0.0 keeps working";
    EXPECT_EQ(version(), "1.0.0");
    EXPECT_EQ(applicationsFolder(), std::vector<std::string> { "VESKARO Voice.app" });
}

TEST_F(SelfUpdate, AnOlderManifestAnswersUpToDate)
{
    service.publish(200, service.manifestFor("0.9", service.baseUrl() + "/files/old.dmg", std::string(64, 'a'), 1000));
    launch();
    ASSERT_EQ(command("click アップデートを確認…"), "ok");
    auto alert = command("alert 最新の版です");
    ASSERT_EQ(alert.rfind("alert\t", 0), 0u) << alert;
    EXPECT_NE(unhex(alert.substr(6)).find("いまの版（1.0.0）が最新です。"), std::string::npos);
    EXPECT_EQ(command("press 閉じる"), "ok");
}

} // namespace
} // namespace veskaro::desktoptest

int main(int argc, char** argv) { return veskaro::desktoptest::desktopTestMain(argc, argv); }
