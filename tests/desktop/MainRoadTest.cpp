// The main road with the real executable: the GTK 3 entry of another process has the focus, ⌃⌥D is held
// and released through XTest while the sound server plays a tone, the local dictation service answers
// a Japanese text, the text is read back from the entry, and ⌃⌥Z removes it again.
#include "RealApplication.h"

#include <gtest/gtest.h>

#include <thread>

namespace veskaro::desktoptest {
namespace {

using namespace std::chrono_literals;
using namespace keycode;
using MainRoad = RealApplication;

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
