// The main road with the real executable: the GTK 3 entry of another process has the focus, ⌃⌥D is held
// and released through XTest while the sound server plays a tone, the local dictation service answers
// a Japanese text, the text is read back from the entry, and ⌃⌥Z removes it again.
#include "ApplicationBus.h"
#include "DesktopChildren.h"
#include "Polling.h"
#include "XServer.h"
#include "support/TestDictationService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace veskaro::desktoptest {
namespace {

using namespace std::chrono_literals;
using namespace keycode;

// The application, its dictation service and sound, and a GTK entry with the focus.
class MainRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::getenv("DISPLAY") && std::getenv("XDG_RUNTIME_DIR")) << "run inside scripts/desktop-session";
        service.script("/api/dictate", test::ScriptedAnswer::text(spoken));
        // A sound server whose default source is a tone: the recording has something in it.
        sound = startSineSoundServer();
        // A desktop with a tray: without one the application opens its settings window after start,
        // which would take the focus from the entry.
        bus = std::make_unique<ApplicationBus>("main-road-bus", true);
        app = std::make_unique<ChildProcess>(std::vector<std::string> { VESKARO_EXECUTABLE },
            std::vector<std::pair<std::string, std::string>> {
                { "VESKARO_API_BASE", service.baseUrl() }, { "DBUS_SESSION_BUS_ADDRESS", bus->address() } });
        ASSERT_TRUE(keyboard.startedWithGrab(app->pid(), keyD, controlAlt)) << "⌃⌥D not grabbed";
        // The entry opens after the application's own windows, so that it has the focus.
        std::this_thread::sleep_for(1s);
        window = std::make_unique<ChildProcess>(fieldWindow("gtk entry"));
        ASSERT_TRUE(window->waitFor("focused", 20s));
    }

    void dictate()
    {
        keyboard.chord({ controlL, altL, keyD }, 1200ms);
        ASSERT_EQ(waitForFieldText(*window, "gtk entry", spoken, 20s), spoken)
            << "dictation requests the service saw: " << service.received("/api/dictate").size();
    }

    const std::string spoken = "音声で入力した日本語の文章です。";
    const std::uint16_t controlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    test::TestDictationService service;
    XServer keyboard;
    std::unique_ptr<ChildProcess> sound;
    std::unique_ptr<ApplicationBus> bus;
    std::unique_ptr<ChildProcess> app;
    std::unique_ptr<ChildProcess> window;
};

TEST_F(MainRoad, ADictationIsInsertedIntoAGtkEntryAndReadBack) { dictate(); }

// GTK takes the focus from its entry for as long as the passive grab of ⌃⌥Z is active: the undo waits
// for the field to come back.
TEST_F(MainRoad, TheUndoKeyRemovesTheInsertedText)
{
    dictate();
    // The user reads the text before undoing it. Undo is offered once the application has read the
    // text back, which a busy machine may delay past that (and a grab of ⌃⌥Z during the read-back
    // takes the focus from the field, so the text cannot be confirmed): a press that finds nothing to
    // undo is repeated while the field keeps the text, inside the undo window.
    std::this_thread::sleep_for(1s);
    auto deadline = std::chrono::steady_clock::now() + 3s;
    std::optional<std::string> text;
    do {
        keyboard.chord({ controlL, altL, keyZ }, 100ms);
        text = waitForFieldText(*window, "gtk entry", "", 1500ms);
    } while (text != "" && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(text, "");
}

// The default recording key, fn, is the Menu key here: held in a GTK entry it records and inserts, and
// the entry never sees it (a Menu key that reached it would open the context menu and take the focus).
TEST_F(MainRoad, TheDefaultKeyHeldInAGtkEntryInsertsAndOpensNoMenu)
{
    keyboard.chord({ menu }, 1200ms);
    ASSERT_EQ(waitForFieldText(*window, "gtk entry", spoken, 20s), spoken);
    window->send("popups");
    EXPECT_EQ(window->waitFor("popups\t", 5s), "popups\t0");
}

// fn with Space records hands-free; once fn is up, Space is the entry's again.
TEST_F(MainRoad, TheDefaultHandsFreeKeyLeavesSpaceToTheEntry)
{
    keyboard.chord({ menu, space }, 100ms);
    std::this_thread::sleep_for(1200ms); // the user speaks, no key held
    keyboard.chord({ menu }, 100ms);
    ASSERT_EQ(waitForFieldText(*window, "gtk entry", spoken, 20s), spoken)
        << "dictation requests the service saw: " << service.received("/api/dictate").size();
    keyboard.chord({ space }, 50ms);
    EXPECT_EQ(waitForFieldText(*window, "gtk entry", spoken + " ", 5s), spoken + " ");
    EXPECT_EQ(service.received("/api/dictate").size(), 1u);
}

} // namespace
} // namespace veskaro::desktoptest

int main(int argc, char** argv) { return veskaro::desktoptest::desktopTestMain(argc, argv); }
