// The main road with the real executable and its default settings: a field of another process has the
// focus, ⌃⌥D (or the default key) is held and released through XTest while the sound server plays a
// tone, the local dictation service answers a Japanese text, the text arrives in the field, and ⌃⌥Z
// removes it again where the insertion was confirmed. The fields: our GTK 3 entry, and real
// applications from Debian (editors, a browser, a word processor, terminals).
#include "Polling.h"
#include "RealApplication.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/EwmhFrontmostApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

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
    // Undo is offered once the application has read the text back and confirmed it, which its bar
    // shows with the green check mark; before that, ⌃⌥Z would find nothing to undo (and its grab
    // would take the focus from the field the application is still reading).
    ASSERT_TRUE(insertionConfirmed()) << "the bar never showed the insertion as confirmed";
    keyboard.chord({ controlL, altL, keyZ }, 100ms);
    EXPECT_EQ(waitForFieldText(*window, "gtk entry", "", 5s), "");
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
    EXPECT_EQ(waitForFieldText(*window, "gtk entry", spoken + " ", 5s), spoken + " ")
        << (keyboard.grabbedElsewhere(space, 0) ? "Space is still grabbed" : "Space is not grabbed");
    EXPECT_EQ(service.received("/api/dictate").size(), 1u);
}

// A real application from Debian with a field that has the focus, and how the test reads it: through
// the accessibility bus as any client would, or, for a terminal, from what the program running in it
// received.
struct RealCase {
    const char* name;
    bool terminal; // the text is read from what the terminal's program received
    bool undoable; // the insertion is confirmed with a receipt (Writer's is, but its paragraph answers as not
                   // enabled for a moment after a write, so an undo is not always accepted)
};

class IntoARealApplication : public RealApplication, public ::testing::WithParamInterface<RealCase> {
protected:
    IntoARealApplication()
    {
        spoken = "漢字とかなとVoiceと😀です";
        openEntry = false;
    }

    void TearDown() override
    {
        // The office runs in a child of the launcher: it is ended by the pid of its window.
        if (fieldOwner > 0 && program && fieldOwner != program->pid()) {
            ::kill(fieldOwner, SIGTERM);
            eventually([&] { return ::kill(fieldOwner, 0) != 0; }, 10s);
        }
        program.reset();
        RealApplication::TearDown();
    }

    std::string workdir()
    {
        std::string dir = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + GetParam().name;
        std::filesystem::create_directories(dir);
        return dir;
    }

    std::vector<std::string> command()
    {
        const std::string name = GetParam().name;
        const std::string dir = workdir();
        received = dir + "/received";
        std::vector<std::string> reader { VESKARO_SYSTEM_PYTHON, VESKARO_TTY_READER, received };
        if (name == "xterm") {
            std::vector<std::string> argv { "xterm", "-u8", "-e" };
            argv.insert(argv.end(), reader.begin(), reader.end());
            return argv;
        }
        if (name == "gnome-terminal") {
            std::vector<std::string> argv { "gnome-terminal", "--wait", "--" };
            argv.insert(argv.end(), reader.begin(), reader.end());
            return argv;
        }
        if (name == "chromium") {
            std::vector<std::string> argv { "chromium" };
            // Chromium refuses to start as root with its sandbox; users never run it as root.
            if (::geteuid() == 0)
                argv.push_back("--no-sandbox");
            for (const char* flag :
                { "--no-first-run", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
                    "--disable-sync", "--password-store=basic", "--force-renderer-accessibility" })
                argv.push_back(flag);
            argv.push_back("--user-data-dir=" + dir + "/profile");
            argv.push_back("data:text/html,<textarea autofocus></textarea>");
            return argv;
        }
        if (name == "libreoffice") {
            // A profile without the tip of the day, which would take the focus from the document.
            std::filesystem::create_directories(dir + "/profile/user");
            std::ofstream(dir + "/profile/user/registrymodifications.xcu")
                << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><oor:items xmlns:oor=\"http://openoffice.org/2001/"
                   "registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><item oor:path=\"/org.openoffice."
                   "Office.Common/Misc\"><prop oor:name=\"ShowTipOfTheDay\" oor:op=\"fuse\"><value>false</value>"
                   "</prop></item><item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"FirstRun\" "
                   "oor:op=\"fuse\"><value>false</value></prop></item></oor:items>";
            // The launcher, which starts the office again after it has made the new profile.
            return { "soffice", "--writer", "--norestore", "--nologo",
                "-env:UserInstallation=file://" + dir + "/profile" };
        }
        return { name };
    }

    // The frontmost application when it is neither the test nor the application under test (whose
    // own window is in front after its start).
    std::optional<pid_t> otherFrontmostPid()
    {
        auto pid = frontmost.frontmostPid();
        if (!pid || *pid == ::getpid() || *pid == app->pid())
            return std::nullopt;
        return *pid;
    }

    // The frontmost application's focused field when it has one that holds text; none otherwise.
    platform::AXUIElement lookUpFocusedField()
    {
        auto pid = otherFrontmostPid();
        if (!pid)
            return {};
        fieldOwner = *pid;
        auto application = ax.applicationElement(*pid);
        ax.setMessagingTimeout(application, 1.0);
        auto answer = ax.copyAttributeValue(application, "AXFocusedUIElement");
        lastFocusError = answer.error;
        if (answer.error != platform::AXError::success)
            return {};
        auto field = std::get<platform::AXUIElement>(*answer.value);
        return ax.copyAttributeValue(field, "AXValue").error == platform::AXError::success ? field
                                                                                           : platform::AXUIElement {};
    }

    // The focused field, once the frontmost application has one.
    platform::AXUIElement focusedField()
    {
        platform::AXUIElement field;
        eventually([&] { return bool(field = lookUpFocusedField()); }, 60s);
        return field;
    }

    std::string fieldText(const platform::AXUIElement& field)
    {
        auto answer = ax.copyAttributeValue(field, "AXValue");
        return answer.value ? std::get<std::string>(*answer.value) : "<unreadable>";
    }

    // The text of the field, which is looked up again once it no longer answers: a browser may replace
    // its accessible objects when it rebuilds its tree.
    std::string shownText(platform::AXUIElement& field)
    {
        std::string text = fieldText(field);
        if (text != "<unreadable>")
            return text;
        if (auto again = lookUpFocusedField()) {
            field = again;
            text = fieldText(field);
        }
        return text;
    }

    std::string receivedText()
    {
        std::ifstream file(received, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    platform::linux_impl::EwmhFrontmostApplication frontmost;
    platform::linux_impl::AtspiAccessibility ax { &frontmost };
    std::unique_ptr<ChildProcess> program;
    std::string received;
    platform::AXError lastFocusError = platform::AXError::success;
    pid_t fieldOwner = 0;
};

// Kanji, kana, a Latin word and an emoji: every kind of character a dictation gives.
TEST_P(IntoARealApplication, ReceivesTheDictatedTextAndUndoesItWhereConfirmed)
{
    const auto& application = GetParam();
    program = std::make_unique<ChildProcess>(
        command(), std::vector<std::pair<std::string, std::string>> { { "LC_ALL", "C.UTF-8" } });
    if (application.terminal) {
        // The reader makes the file when it starts, inside the terminal.
        ASSERT_TRUE(eventually([&] { return std::filesystem::exists(received); }, 60s))
            << application.name << " did not start its program";
        // The terminal has taken the front from the application's own window, and the keyboard with it.
        ASSERT_TRUE(eventually([&] { return otherFrontmostPid() && keyboard.focusInActiveWindow(); }, 20s))
            << application.name << " did not get the focus";
        keyboard.chord({ controlL, altL, keyD }, 1200ms);
        EXPECT_TRUE(eventually([&] { return receivedText() == spoken; }, 20s))
            << application.name << " received \"" << receivedText() << "\"";
        return;
    }
    platform::AXUIElement field = focusedField();
    auto front = frontmost.frontmostPid().value_or(0);
    ASSERT_TRUE(field) << application.name
                       << " showed no focused field; frontmost: " << frontmost.bundleIdentifier(front).value_or("?")
                       << " (" << front << ")";
    ASSERT_EQ(fieldText(field), "") << application.name
                                    << "; frontmost: " << frontmost.bundleIdentifier(front).value_or("?") << " ("
                                    << front << "), focus lookup " << int(lastFocusError) << ", role "
                                    << (field ? std::get<std::string>(
                                            ax.copyAttributeValue(field, "AXRole").value.value_or(std::string("?")))
                                              : "");
    keyboard.chord({ controlL, altL, keyD }, 1200ms);
    EXPECT_TRUE(eventually([&] { return shownText(field) == spoken; }, 20s))
        << application.name << " shows \"" << shownText(field) << "\"";
    if (!application.undoable)
        return;
    // Undo is offered once the application has read the text back, as for the GTK entry.
    ASSERT_TRUE(insertionConfirmed()) << application.name << ": the bar never showed the insertion as confirmed";
    keyboard.chord({ controlL, altL, keyZ }, 100ms);
    EXPECT_TRUE(eventually([&] { return shownText(field).empty(); }, 5s))
        << application.name << " still shows \"" << shownText(field) << "\" after ⌃⌥Z";
}

INSTANTIATE_TEST_SUITE_P(Debian, IntoARealApplication,
    ::testing::Values(RealCase { "mousepad", false, true }, RealCase { "featherpad", false, true },
        RealCase { "chromium", false, false }, RealCase { "libreoffice", false, false },
        RealCase { "xterm", true, false }, RealCase { "gnome-terminal", true, false }),
    [](const auto& test) {
        std::string name = test.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
} // namespace veskaro::desktoptest

int main(int argc, char** argv) { return veskaro::desktoptest::desktopTestMain(argc, argv); }
