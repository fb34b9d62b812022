// The main road with the real executable: the GTK 3 entry of another process has the focus, ⌃⌥D is held
// and released through XTest while the sound server plays a tone, the local dictation service answers
// a Japanese text, the text is read back from the entry, and ⌃⌥Z removes it again.
#include "RealApplication.h"

#include <gtest/gtest.h>

#include <thread>

namespace veskaro::desktoptest {
namespace {

using namespace std::chrono_literals;
using MainRoad = RealApplication;

TEST_F(MainRoad, ADictationIsInsertedIntoAGtkEntryAndReadBack) { dictate(); }

// GTK takes the focus from its entry for as long as the passive grab of ⌃⌥Z is active: the undo waits
// for the field to come back.
TEST_F(MainRoad, TheUndoKeyRemovesTheInsertedText)
{
    dictate();
    // The text shows as soon as it is written; the application confirms it by reading back first.
    std::this_thread::sleep_for(1s);
    x.press({ controlL, altL, keyZ }, 100ms);
    EXPECT_EQ(waitForFieldText(*window, "gtk entry", "", 5s), "");
}

} // namespace
} // namespace veskaro::desktoptest

int main(int argc, char** argv) { return veskaro::desktoptest::desktopTestMain(argc, argv); }
