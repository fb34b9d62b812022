// The settings window of the real executable in a desktop session, driven as a user drives it: through
// its accessibility tree (as a screen reader or a test tool does), keys typed through XTest, the tray
// menu through the tray host the desktop tests share, and GTK entries of another process.
#include "ApplicationBus.h"
#include "AtspiTree.h"
#include "DesktopChildren.h"
#include "Polling.h"
#include "XServer.h"
#include "support/TestDictationService.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace veskaro::desktoptest {
namespace {

using namespace std::chrono_literals;
using namespace keycode;
namespace fs = std::filesystem;

constexpr std::uint8_t keyB = 56, keyC = 54, keyK = 45, keyW = 25, returnKey = 36;

constexpr std::uint16_t controlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

fs::path configHome() { return std::getenv("XDG_CONFIG_HOME"); }

// The programs that could open the sound settings on some desktop.
constexpr const char* soundSettingsPrograms[]
    = { "gnome-control-center", "systemsettings", "systemsettings5", "cinnamon-settings", "pavucontrol" };

bool onPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        if (end > start && ::access((folders.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}
fs::path autostartEntry() { return configHome() / "autostart" / "veskaro-voice.desktop"; }

// The application with its settings window on screen (a normal launch after the guide), the local
// dictation service, a sine-tone microphone, and a tray host on the application's own bus.
class SettingsOnDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::getenv("DISPLAY") && std::getenv("XDG_RUNTIME_DIR")) << "run inside scripts/desktop-session";
        service.script("/api/dictate", test::ScriptedAnswer::text(spoken));
        sound = startSineSoundServer();
        bus = std::make_unique<ApplicationBus>("settings-bus");
        // A tray host, started first so that the application's status item registers with it.
        trayHost = std::make_unique<ChildProcess>(
            std::vector<std::string> { VESKARO_SYSTEM_PYTHON, VESKARO_TRAY_AND_ALERTS },
            std::vector<std::pair<std::string, std::string>> { { "DBUS_SESSION_BUS_ADDRESS", bus->address() } });
        ASSERT_EQ(trayHost->readLine(20s), "ready");

        // The guide was seen before: every launch opens the settings window.
        fs::create_directories(configHome() / "veskaro-voice");
        std::ofstream(configHome() / "veskaro-voice" / "defaults.json") << "{\"onboarding_version\": 1}\n";
        fs::remove(autostartEntry());
        app = launch();
        // Probed once the application shows its windows: a probe that met its own grab would make it fail.
        ASSERT_TRUE(keyboard.startedWithGrab(app->pid(), keyD, controlAlt)) << "⌃⌥D not grabbed";
        tree = applicationOf(app->pid(), 20s);
        ASSERT_TRUE(tree) << "the application is not on the accessibility bus";
        ASSERT_TRUE(windowShowing(20s)) << "the settings window did not open at launch";
    }

    std::unique_ptr<ChildProcess> launch()
    {
        return std::make_unique<ChildProcess>(std::vector<std::string> { VESKARO_EXECUTABLE },
            std::vector<std::pair<std::string, std::string>> {
                { "VESKARO_API_BASE", service.baseUrl() }, { "DBUS_SESSION_BUS_ADDRESS", bus->address() } });
    }

    // The node of the settings window named so, on screen.
    AccessibleNode node(const std::string& name, const std::string& role = {})
    {
        auto found = waitForNode(*tree, name, role, 10s);
        EXPECT_TRUE(found) << "no \"" << name << "\" on screen";
        return found ? *found : *tree;
    }
    bool windowShowing(std::chrono::milliseconds timeout)
    {
        return eventually([&] { return tree->find("設定", "push button").has_value(); }, timeout);
    }
    bool windowGone(std::chrono::milliseconds timeout)
    {
        return eventually([&] { return !tree->find("設定", "push button").has_value(); }, timeout);
    }
    // Keys typed through XTest go to the active window: the settings window's, once the window manager
    // has made it so.
    bool windowActive()
    {
        return eventually(
            [&] {
                const auto windows = keyboard.managedWindowsOf(app->pid());
                return std::find(windows.begin(), windows.end(), keyboard.activeWindow()) != windows.end();
            },
            10s);
    }
    void choose(const std::string& section) { ASSERT_TRUE(node(section, "push button").act()) << section; }

    // A GTK entry of another process takes the focus, and ⌃⌥D or `keys` is held to dictate into it.
    void dictateInto(std::initializer_list<std::uint8_t> keys)
    {
        entry = std::make_unique<ChildProcess>(fieldWindow("gtk entry"));
        ASSERT_TRUE(entry->waitFor("focused", 20s));
        keyboard.chord(keys, 1200ms);
        ASSERT_EQ(waitForFieldText(*entry, "gtk entry", spoken, 20s), spoken)
            << "dictation requests the service saw: " << service.received("/api/dictate").size();
    }

    const std::string spoken = "設定のとおりに入力した文章です。";
    test::TestDictationService service;
    XServer keyboard;
    std::unique_ptr<ChildProcess> sound;
    std::unique_ptr<ApplicationBus> bus;
    std::unique_ptr<ChildProcess> trayHost;
    std::unique_ptr<ChildProcess> app;
    std::optional<AccessibleNode> tree;
    std::unique_ptr<ChildProcess> entry;
};

TEST_F(SettingsOnDesktop, OpensAtLaunchFromTheTrayAndOnReopen)
{
    // Ctrl+W closes it; it only goes off screen.
    ASSERT_TRUE(windowActive());
    keyboard.chord({ controlL, keyW }, 50ms);
    ASSERT_TRUE(windowGone(10s)) << "Ctrl+W did not close the window";
    trayHost->send("click 設定を開く…");
    ASSERT_EQ(trayHost->readLine(30s).value_or("no answer").substr(0, 2), "ok") << "no tray menu row \"設定を開く…\"";
    EXPECT_TRUE(windowShowing(10s)) << "the tray's row did not show the window";

    ASSERT_TRUE(windowActive()) << "shown from the tray, the window is in front";
    keyboard.chord({ controlL, keyW }, 50ms);
    ASSERT_TRUE(windowGone(10s));
    auto second = launch();
    EXPECT_TRUE(windowShowing(10s)) << "a second launch asks the running one to reopen its window";
}

TEST_F(SettingsOnDesktop, CtrlWClosesThePlainTextVocabularyWindowOpenedFromTheDictionary)
{
    // That window answers Ctrl+W itself (it cancels its edit); a second command for the key would run
    // neither of them.
    ASSERT_TRUE(windowActive());
    const xcb_window_t settingsWindow = keyboard.activeWindow();
    choose("単語登録");
    ASSERT_TRUE(node("テキストで一括編集…", "push button").act());
    const auto editorShown = [&] { return tree->find("保存（⌘S）", "push button").has_value(); };
    ASSERT_TRUE(eventually(editorShown, 10s)) << "the plain-text vocabulary window did not open";
    ASSERT_TRUE(windowActive());
    ASSERT_TRUE(eventually([&] { return keyboard.activeWindow() != settingsWindow; }, 10s))
        << "the plain-text vocabulary window is not the active window";
    keyboard.chord({ controlL, keyW }, 50ms);
    EXPECT_TRUE(eventually([&] { return !editorShown(); }, 10s)) << "Ctrl+W did not close it";
    EXPECT_TRUE(windowShowing(1s)) << "the settings window stays";
}

TEST_F(SettingsOnDesktop, TheFloatingBarSwitchHidesAndShowsTheIdleBar)
{
    // The idle bar reads "VESKARO Voice、待機中" and then how to start.
    const auto idleBarShown = [&] {
        return tree
            ->findWhere([](const AccessibleNode& node) { return node.name().starts_with("VESKARO Voice、待機中"); })
            .has_value();
    };
    ASSERT_TRUE(eventually(idleBarShown, 10s)) << "the idle bar is on screen at launch";
    AccessibleNode toggle = node("フローティングバー", "check box");
    EXPECT_TRUE(toggle.checked());
    ASSERT_TRUE(toggle.act());
    EXPECT_TRUE(eventually([&] { return !idleBarShown(); }, 10s)) << "turned off: the bar goes";
    EXPECT_TRUE(eventually([&] { return !toggle.checked(); }, 5s));
    ASSERT_TRUE(toggle.act());
    EXPECT_TRUE(eventually(idleBarShown, 10s)) << "turned on: the idle bar is back";
}

TEST_F(SettingsOnDesktop, ChoosingMailMakesTheNextDictationAskForMail)
{
    choose("書き方");
    AccessibleNode mail = node("書き方：メール", "push button");
    ASSERT_TRUE(mail.act());
    dictateInto({ controlL, altL, keyD });
    ASSERT_FALSE(service.received("/api/dictate").empty());
    EXPECT_EQ(service.received("/api/dictate").back().mode, "mail");
}

TEST_F(SettingsOnDesktop, TheLoginSwitchWritesAndRemovesTheAutostartEntry)
{
    AccessibleNode login = node("ログイン時に起動", "check box");
    EXPECT_FALSE(login.checked());
    ASSERT_TRUE(login.act());
    ASSERT_TRUE(eventually([&] { return fs::exists(autostartEntry()); }, 5s)) << "no autostart entry written";
    std::ifstream in(autostartEntry());
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("Exec="), std::string::npos) << text;
    EXPECT_NE(text.find("veskaro-voice"), std::string::npos) << text;
    EXPECT_TRUE(eventually([&] { return login.checked(); }, 5s)) << "the switch shows what the entry says";
    ASSERT_TRUE(login.act());
    EXPECT_TRUE(eventually([&] { return !fs::exists(autostartEntry()); }, 5s)) << "the entry stays";
    EXPECT_TRUE(eventually([&] { return !login.checked(); }, 5s));
}

TEST_F(SettingsOnDesktop, ASearchFieldKeepsItsCaretAcrossRefreshes)
{
    choose("単語登録");
    AccessibleNode search = node("登録単語を検索");
    ASSERT_TRUE(search.grabFocus());
    ASSERT_TRUE(eventually([&] { return search.focused(); }, 5s));
    keyboard.chord({ keyA }, 30ms);
    keyboard.chord({ keyB }, 30ms);
    keyboard.chord({ keyC }, 30ms);
    ASSERT_TRUE(eventually([&] { return search.text() == "abc"; }, 5s)) << search.text();
    ASSERT_TRUE(search.setCaret(1));
    // Two refreshes seen at work: a login item made and removed behind the window shows each time.
    AccessibleNode login = *tree;
    choose("設定");
    login = node("ログイン時に起動", "check box");
    choose("単語登録");
    ASSERT_TRUE(search.grabFocus());
    ASSERT_TRUE(search.setCaret(1));
    fs::create_directories(autostartEntry().parent_path());
    std::ofstream(autostartEntry()) << "[Desktop Entry]\nExec=" << VESKARO_EXECUTABLE << "\n";
    ASSERT_TRUE(eventually([&] { return login.checked(); }, 10s)) << "a refresh";
    fs::remove(autostartEntry());
    ASSERT_TRUE(eventually([&] { return !login.checked(); }, 10s)) << "another refresh";
    EXPECT_TRUE(search.focused()) << "the field kept the focus";
    EXPECT_EQ(search.caret(), 1) << "and its caret";
    EXPECT_EQ(search.text(), "abc");
}

TEST_F(SettingsOnDesktop, TheKeyRecorderTakesANewCombinationThatThenDictates)
{
    ASSERT_TRUE(node("音声入力のキーを変更", "push button").act());
    ASSERT_TRUE(waitForNode(*tree, "キーを押してください", {}, 10s)) << "the recorder did not open";
    EXPECT_TRUE(eventually([&] { return !keyboard.grabbedElsewhere(keyD, controlAlt); }, 10s))
        << "the keys are suspended while it records";
    keyboard.chord({ controlL, altL, keyD }, 1200ms);

    ASSERT_TRUE(windowActive());
    keyboard.key(controlL, true);
    keyboard.key(altL, true);
    keyboard.chord({ keyK }, 50ms);
    keyboard.key(altL, false);
    keyboard.key(controlL, false);
    ASSERT_TRUE(waitForNode(*tree, "読み取ったキー：⌃⌥K", {}, 10s)) << "the recorder did not read ⌃⌥K";
    keyboard.chord({ returnKey }, 50ms);
    // The keys are taken again in the same turn that closes the recorder: once it is gone, probing
    // cannot meet the application's own grabs.
    ASSERT_TRUE(eventually([&] { return !tree->find("読み取ったキー：⌃⌥K").has_value(); }, 10s))
        << "Return saves and closes";
    EXPECT_TRUE(service.received("/api/dictate").empty()) << "⌃⌥D started nothing while the recorder was open";
    ASSERT_TRUE(eventually([&] { return keyboard.grabbedElsewhere(keyK, controlAlt); }, 10s))
        << "the new combination is grabbed";
    EXPECT_TRUE(keyboard.grabbedElsewhere(keyD, controlAlt)) << "and ⌃⌥D is back";
    dictateInto({ controlL, altL, keyK });
}

TEST_F(SettingsOnDesktop, ClosingTheWindowWithTheRecorderOpenBringsTheKeysBack)
{
    ASSERT_TRUE(node("音声入力のキーを変更", "push button").act());
    ASSERT_TRUE(waitForNode(*tree, "キーを押してください", {}, 10s));
    ASSERT_TRUE(eventually([&] { return !keyboard.grabbedElsewhere(keyD, controlAlt); }, 10s));
    ASSERT_TRUE(keyboard.closeWindowsOf(app->pid()));
    ASSERT_TRUE(windowGone(10s)); // the keys are taken again as it goes, before probing
    EXPECT_TRUE(eventually([&] { return keyboard.grabbedElsewhere(keyD, controlAlt); }, 10s))
        << "the keys came back when the window closed";
    dictateInto({ controlL, altL, keyD });
}

TEST_F(SettingsOnDesktop, AWordAddedWithReadingsGoesWithTheNextRequest)
{
    choose("単語登録");
    ASSERT_TRUE(node("単語を追加", "push button").act());
    AccessibleNode word = node("登録する表記");
    ASSERT_TRUE(word.setText("東京都庁"));
    ASSERT_TRUE(node("単語の読み、複数はカンマで区切る").setText("とちょう、トチョウ"));
    ASSERT_TRUE(node("保存", "push button").act());
    ASSERT_TRUE(waitForNode(*tree, "東京都庁を編集", "push button", 10s)) << "the word is listed";
    dictateInto({ controlL, altL, keyD });
    const auto request = service.received("/api/dictate").back();
    ASSERT_TRUE(request.vocab);
    ASSERT_EQ(request.vocab->size(), 1u);
    EXPECT_EQ(request.vocab->front().word, "東京都庁");
    EXPECT_EQ(request.vocab->front().soundsLike, (std::vector<std::string> { "とちょう", "トチョウ" }));
}

TEST_F(SettingsOnDesktop, TheAlertsAskBeforeDeletingAndTellWhatFailed)
{
    // Without a sound settings program the error alert says so, and "閉じる" closes it.
    const bool soundSettings = std::any_of(std::begin(soundSettingsPrograms), std::end(soundSettingsPrograms),
        [](const char* program) { return onPath(program); });
    if (!soundSettings) {
        ASSERT_TRUE(node("サウンド設定を開く", "push button").act());
        const std::string paneError = "システム設定を開けませんでした。Appleメニューからシステム設定を開いてください。";
        ASSERT_TRUE(waitForNode(*tree, paneError, {}, 10s)) << "no error alert";
        ASSERT_TRUE(node("閉じる", "push button").act());
        EXPECT_TRUE(eventually([&] { return !tree->find(paneError).has_value(); }, 10s)) << "the alert stays";
    }

    choose("単語登録");
    ASSERT_TRUE(node("単語を追加", "push button").act());
    ASSERT_TRUE(node("登録する表記").setText("東京都庁"));
    ASSERT_TRUE(node("保存", "push button").act());
    ASSERT_TRUE(node("東京都庁を削除", "push button").act());
    const std::string question = "「東京都庁」を単語登録から削除します。";
    ASSERT_TRUE(waitForNode(*tree, question, {}, 10s)) << "no delete confirmation";
    ASSERT_TRUE(node("キャンセル", "push button").act());
    ASSERT_TRUE(eventually([&] { return !tree->find(question).has_value(); }, 10s));
    EXPECT_TRUE(tree->find("東京都庁を削除", "push button").has_value()) << "cancelled: the word stays";
    ASSERT_TRUE(node("東京都庁を削除", "push button").act());
    ASSERT_TRUE(waitForNode(*tree, question, {}, 10s));
    ASSERT_TRUE(node("削除", "push button").act());
    EXPECT_TRUE(eventually([&] { return !tree->find("東京都庁を削除", "push button").has_value(); }, 10s))
        << "confirmed: the word goes";
    EXPECT_TRUE(waitForNode(*tree, "最初の単語を追加", "push button", 10s)) << "and the empty state is back";
}

} // namespace
} // namespace veskaro::desktoptest

int main(int argc, char** argv) { return veskaro::desktoptest::desktopTestMain(argc, argv); }
