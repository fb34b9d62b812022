// AT-SPI accessibility, the frontmost application and secure input against real GTK 3 and Qt fields in
// other processes.
#include "DesktopChildren.h"
#include "Polling.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/EwmhFrontmostApplication.h"
#include "platform/linux/LinuxSecureInput.h"

#include <QCoreApplication>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
#include <unistd.h>

namespace veskaro::desktoptest {
namespace {

using namespace std::chrono_literals;
using platform::AXError;
using platform::AXRange;
using platform::AXUIElement;
using platform::linux_impl::AtspiAccessibility;
using platform::linux_impl::EwmhFrontmostApplication;
using platform::linux_impl::LinuxSecureInput;

template <class T> std::optional<T> as(const platform::AXAttributeRead& read)
{
    if (read.error != AXError::success || !read.value || !std::holds_alternative<T>(*read.value))
        return std::nullopt;
    return std::get<T>(*read.value);
}

class FieldWindow : public ::testing::Test {
protected:
    void open(const std::string& field)
    {
        window = std::make_unique<ChildProcess>(fieldWindow(field));
        ASSERT_TRUE(window->waitFor("focused", 20s)) << field << " did not get the focus";
        // The child sees its focus before the window manager publishes the active window.
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (frontmost.frontmostPid() != window->pid() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
    }

    // The focused element of the frontmost application; the bridge may need a moment to announce it.
    AXUIElement focusedElement()
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (auto pid = frontmost.frontmostPid()) {
                AXUIElement application = ax.applicationElement(*pid);
                ax.setMessagingTimeout(application, 0.3);
                if (auto element = as<AXUIElement>(ax.copyAttributeValue(application, "AXFocusedUIElement"))) {
                    ax.setMessagingTimeout(*element, 0.3);
                    return *element;
                }
            }
            std::this_thread::sleep_for(50ms);
        }
        return {};
    }

    AtspiAccessibility ax;
    EwmhFrontmostApplication frontmost;
    LinuxSecureInput secure { &ax };
    std::unique_ptr<ChildProcess> window;
};

struct FieldCase {
    const char* field;
    const char* role;
};

class WritableField : public FieldWindow, public ::testing::WithParamInterface<FieldCase> { };

TEST_P(WritableField, ReadsAndWritesTheSelectionInUtf16Offsets)
{
    const std::string field = GetParam().field;
    open(field);
    ASSERT_EQ(frontmost.frontmostPid(), window->pid());
    AXUIElement element = focusedElement();
    ASSERT_TRUE(element);
    EXPECT_EQ(ax.pid(element).pid, window->pid());
    EXPECT_EQ(as<std::string>(ax.copyAttributeValue(element, "AXRole")), GetParam().role);
    EXPECT_EQ(as<bool>(ax.copyAttributeValue(element, "AXEnabled")), true);
    EXPECT_EQ(as<bool>(ax.copyAttributeValue(element, "AXContainsProtectedContent")), false);
    EXPECT_TRUE(ax.isAttributeSettable(element, "AXSelectedText").settable);
    EXPECT_TRUE(ax.isAttributeSettable(element, "AXSelectedTextRange").settable);
    EXPECT_FALSE(secure.isSecureEventInputEnabled());
    // The system-wide element finds the same object.
    AXUIElement systemWide = ax.systemWideElement();
    EXPECT_EQ(as<AXUIElement>(ax.copyAttributeValue(systemWide, "AXFocusedUIElement")), element);

    // "😀" is one AT-SPI character and two UTF-16 units.
    ASSERT_EQ(ax.setAttributeValue(element, "AXSelectedText", std::string("日本語😀ab")), AXError::success);
    EXPECT_EQ(waitForFieldText(*window, field, "日本語😀ab"), "日本語😀ab");
    EXPECT_EQ(as<std::string>(ax.copyAttributeValue(element, "AXValue")), "日本語😀ab");
    EXPECT_EQ(as<AXRange>(ax.copyAttributeValue(element, "AXSelectedTextRange")), (AXRange { 7, 0 }));

    ASSERT_EQ(ax.setAttributeValue(element, "AXSelectedTextRange", AXRange { 3, 2 }), AXError::success);
    EXPECT_EQ(as<AXRange>(ax.copyAttributeValue(element, "AXSelectedTextRange")), (AXRange { 3, 2 }));
    EXPECT_EQ(as<std::string>(ax.copyAttributeValue(element, "AXSelectedText")), "😀");
    // Replacing the selection leaves the caret after the new text.
    ASSERT_EQ(ax.setAttributeValue(element, "AXSelectedText", std::string("X")), AXError::success);
    EXPECT_EQ(waitForFieldText(*window, field, "日本語Xab"), "日本語Xab");
    EXPECT_EQ(as<AXRange>(ax.copyAttributeValue(element, "AXSelectedTextRange")), (AXRange { 4, 0 }));

    EXPECT_EQ(ax.setAttributeValue(element, "AXSelectedTextRange", AXRange { 40, 0 }), AXError::illegalArgument);
    EXPECT_EQ(ax.setAttributeValue(element, "AXSelectedText", true), AXError::illegalArgument);
    EXPECT_EQ(ax.copyAttributeValue(element, "ChromeAXNodeId").error, AXError::attributeUnsupported);
}

INSTANTIATE_TEST_SUITE_P(Toolkits, WritableField,
    ::testing::Values(FieldCase { "gtk entry", "AXTextField" }, FieldCase { "gtk text", "AXTextArea" },
        FieldCase { "qt line", "AXTextField" }, FieldCase { "qt text", "AXTextArea" }),
    [](const auto& test) { return parameterName(test.param.field); });

class PasswordField : public FieldWindow, public ::testing::WithParamInterface<const char*> { };

TEST_P(PasswordField, IsProtectedAndTurnsSecureInputOn)
{
    open(GetParam());
    AXUIElement element = focusedElement();
    ASSERT_TRUE(element);
    EXPECT_EQ(as<std::string>(ax.copyAttributeValue(element, "AXSubrole")), "AXSecureTextField");
    EXPECT_EQ(as<bool>(ax.copyAttributeValue(element, "AXContainsProtectedContent")), true);
    // Secure input follows focus events, which may come in after the lookup found the field.
    EXPECT_TRUE(eventually([&] { return secure.isSecureEventInputEnabled(); }, 5s));
}

INSTANTIATE_TEST_SUITE_P(Toolkits, PasswordField, ::testing::Values("gtk password", "qt password"),
    [](const auto& test) { return std::string(test.param).substr(0, test.param[0] == 'g' ? 3 : 2); });

// One call waits for the stopped application; after that its calls fail at once, work given up on is
// dropped (the write never arrives), and the application is back as soon as it answers.
TEST_F(FieldWindow, AnApplicationThatStopsAnsweringCostsOneTimeoutAndIsBackOnceItAnswers)
{
    open("gtk entry");
    AXUIElement element = focusedElement();
    ASSERT_TRUE(element);
    ::kill(window->pid(), SIGSTOP);
    EXPECT_EQ(ax.copyAttributeValue(element, "AXValue").error, AXError::cannotComplete);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ax.copyAttributeValue(element, "AXRole").error, AXError::cannotComplete);
    EXPECT_EQ(ax.setAttributeValue(element, "AXSelectedText", std::string("x")), AXError::cannotComplete);
    EXPECT_FALSE(ax.isAttributeSettable(element, "AXSelectedText").settable);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 300ms) << "calls to a silent application wait again";
    ::kill(window->pid(), SIGCONT);
    EXPECT_TRUE(eventually([&] { return ax.copyAttributeValue(element, "AXValue").error == AXError::success; }, 5s));
    EXPECT_FALSE(window->waitFor("text\tgtk entry", 500ms)) << "a write given up on arrived late";
}

TEST_F(FieldWindow, TheFrontmostApplicationIsNamedFromItsWindowClass)
{
    open("gtk entry");
    auto pid = frontmost.frontmostPid();
    ASSERT_EQ(pid, window->pid());
    EXPECT_EQ(frontmost.bundleIdentifier(*pid), "veskaro-gtk-fields");
    EXPECT_EQ(frontmost.bundleIdentifier(999999), std::nullopt);
    EXPECT_EQ(frontmost.currentPid(), ::getpid());
    EXPECT_TRUE(ax.isProcessTrusted());
}

// GNOME's screen saver on the session bus, answering GetActive with the given Python code.
class ScreenSaverStandIn {
public:
    explicit ScreenSaverStandIn(const std::string& code)
    {
        ready_ = eventually(
            [&] {
                return mock(
                    "AddMethod string:org.gnome.ScreenSaver string:GetActive string: string:b 'string:" + code + "'");
            },
            5s);
    }
    bool ready() const { return ready_; }
    void stop() { mock_.stop(); }
    bool emitActiveChanged(bool active)
    {
        // dbus-send cannot build the array of variants EmitSignal takes.
        std::string command = std::string(VESKARO_SYSTEM_PYTHON)
            + " -c 'import dbus; dbus.SessionBus().get_object(\"org.gnome.ScreenSaver\", \"/org/gnome/ScreenSaver\")"
              ".EmitSignal(\"org.gnome.ScreenSaver\", \"ActiveChanged\", \"b\", ["
            + (active ? "True" : "False") + "], dbus_interface=\"org.freedesktop.DBus.Mock\")'";
        return std::system(command.c_str()) == 0;
    }

private:
    static bool mock(const std::string& call)
    {
        std::string command = "dbus-send --session --print-reply --dest=org.gnome.ScreenSaver /org/gnome/ScreenSaver "
                              "org.freedesktop.DBus.Mock."
            + call + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    ChildProcess mock_ { { VESKARO_SYSTEM_PYTHON, "-m", "dbusmock", "org.gnome.ScreenSaver", "/org/gnome/ScreenSaver",
        "org.gnome.ScreenSaver" } };
    bool ready_ = false;
};

// The lock comes from what the screen saver says, when it appears and whenever it changes; asking
// never waits, and a screen saver that does not answer is no evidence of a lock.
TEST(ScreenLock, FollowsTheScreenSaverAndTakesOnlyAnAnswerAsEvidence)
{
    AtspiAccessibility ax;
    EXPECT_EQ(LinuxSecureInput(&ax).screenLocked(), std::nullopt) << "without a screen saver nobody says anything";
    EXPECT_FALSE(LinuxSecureInput(&ax).isSecureEventInputEnabled());
    {
        ScreenSaverStandIn saver("ret = True");
        ASSERT_TRUE(saver.ready());
        LinuxSecureInput secure(&ax);
        EXPECT_TRUE(eventually([&] { return secure.screenLocked() == true; }, 5s)) << "the answer to GetActive";
        EXPECT_TRUE(secure.isSecureEventInputEnabled());
        ASSERT_TRUE(saver.emitActiveChanged(false));
        EXPECT_TRUE(eventually([&] { return secure.screenLocked() == false; }, 5s)) << "ActiveChanged(false)";
        EXPECT_FALSE(secure.isSecureEventInputEnabled());
        saver.stop();
        EXPECT_TRUE(eventually([&] { return secure.screenLocked() == std::nullopt; }, 5s)) << "the screen saver went";
    }

    ScreenSaverStandIn silent("import time; time.sleep(1); ret = True");
    ASSERT_TRUE(silent.ready());
    LinuxSecureInput fresh(&ax);
    settle(1500ms);
    EXPECT_NE(fresh.screenLocked(), true) << "a GetActive that timed out counted as locked";
    EXPECT_FALSE(fresh.isSecureEventInputEnabled());
}

TEST(WindowClass, MapsTheKnownApplicationsAndLowerCasesTheRest)
{
    struct Case {
        const char* instance;
        const char* className;
        std::optional<std::string> identifier;
    } cases[] = {
        { "google-chrome", "Google-chrome", "com.google.chrome" },
        { "chromium", "Chromium", "org.chromium.chromium" },
        { "code", "Code", "com.microsoft.vscode" },
        { "code - insiders", "Code - Insiders", "code - insiders" },
        { "code-insiders", "Code-insiders", "com.microsoft.vscodeinsiders" },
        { "slack", "Slack", "com.tinyspeck.slackmacgap" },
        { "notion", "Notion", "notion.id" },
        { "Navigator", "firefox", "firefox" },
        { "", "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(EwmhFrontmostApplication::identifierForClass(c.instance, c.className), c.identifier) << c.instance;
}

} // namespace
} // namespace veskaro::desktoptest

int main(int argc, char** argv) { return veskaro::desktoptest::desktopTestMain(argc, argv); }
