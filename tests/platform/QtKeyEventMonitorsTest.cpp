#include "platform/linux/QtKeyEventMonitors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <vector>

namespace veskaro::platform::linux_impl {
namespace {

using Type = KeyEvent::Type;

class QtKeyEventMonitorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        window.show();
        field->setFocus();
    }
    void TearDown() override
    {
        for (auto token : tokens)
            monitors.removeMonitor(token);
    }

    void watch(bool swallow)
    {
        tokens.push_back(*monitors.addLocalMonitor(
            keyDownMask | keyUpMask | flagsChangedMask, [this, swallow](const KeyEvent& event) {
                seen.push_back(event);
                return swallow;
            }));
    }
    // Sends one event as X would deliver it, to the focused field; answers whether it was accepted.
    bool send(QEvent::Type type, int qtKey, int keycode, quint32 keysym, const QString& text = {},
        Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false)
    {
        QKeyEvent event(type, qtKey, modifiers, keycode, keysym, 0, text, repeat);
        if (type == QEvent::ShortcutOverride)
            event.ignore();
        QApplication::sendEvent(field, &event);
        return event.isAccepted();
    }

    QtKeyEventMonitors monitors;
    QWidget window;
    QLineEdit* field = new QLineEdit;
    std::vector<MonitorToken> tokens;
    std::vector<KeyEvent> seen;
};

TEST_F(QtKeyEventMonitorsTest, PassesEventsOnUnlessAHandlerSwallowsThem)
{
    send(QEvent::KeyPress, Qt::Key_A, 38, 'a', "a");
    EXPECT_EQ(field->text(), "a");

    watch(false);
    send(QEvent::KeyPress, Qt::Key_B, 56, 'b', "b");
    EXPECT_EQ(field->text(), "ab");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, Type::keyDown);
    EXPECT_EQ(seen[0].keyCode, MacKeyCode { 11 });

    seen.clear();
    watch(true);
    send(QEvent::KeyPress, Qt::Key_C, 54, 'c', "c");
    send(QEvent::KeyRelease, Qt::Key_C, 54, 'c', "c");
    EXPECT_EQ(field->text(), "ab");
    ASSERT_EQ(seen.size(), 4u); // both monitors saw both, the passing one first
    EXPECT_EQ(seen[3].type, Type::keyUp);
}

TEST_F(QtKeyEventMonitorsTest, ShortcutOverrideReportsThePressOnce)
{
    watch(true);
    EXPECT_TRUE(send(QEvent::ShortcutOverride, Qt::Key_D, 40, 'd', "d", Qt::ControlModifier));
    send(QEvent::KeyPress, Qt::Key_D, 40, 'd', "d", Qt::ControlModifier);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].keyCode, MacKeyCode { 2 });
    EXPECT_EQ(seen[0].modifierFlags, 0x40000u);
    EXPECT_EQ(field->text(), "");

    // Not swallowed: the override is left to the shortcuts (the field takes no F6) and the press is
    // reported once.
    TearDown();
    tokens.clear();
    seen.clear();
    watch(false);
    EXPECT_FALSE(send(QEvent::ShortcutOverride, Qt::Key_F6, 72, XKB_KEY_F6));
    send(QEvent::KeyPress, Qt::Key_F6, 72, XKB_KEY_F6);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].keyCode, MacKeyCode { 97 });
}

TEST_F(QtKeyEventMonitorsTest, AnEventPassedUpToTheParentsIsReportedOnce)
{
    watch(false);
    // The field ignores F5, so Qt hands the same event to the window as well.
    send(QEvent::KeyPress, Qt::Key_F5, 71, XKB_KEY_F5);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].keyCode, MacKeyCode { 96 });
}

TEST_F(QtKeyEventMonitorsTest, ModifierKeysBecomeSidedFlagChangesAndMenuIsFn)
{
    watch(true);
    send(QEvent::KeyPress, Qt::Key_Super_R, 134, XKB_KEY_Super_R);
    send(QEvent::KeyPress, Qt::Key_Menu, 135, XKB_KEY_Menu);
    send(QEvent::KeyPress, Qt::Key_D, 40, 'd', "d", Qt::MetaModifier);
    send(QEvent::KeyRelease, Qt::Key_Menu, 135, XKB_KEY_Menu, {}, Qt::MetaModifier);
    send(QEvent::KeyRelease, Qt::Key_Super_R, 134, XKB_KEY_Super_R, {}, Qt::MetaModifier);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].type, Type::flagsChanged);
    EXPECT_EQ(seen[0].keyCode, MacKeyCode { 54 });
    EXPECT_EQ(seen[0].modifierFlags, 0x100010u);
    EXPECT_EQ(seen[1].keyCode, MacKeyCode { 63 });
    EXPECT_EQ(seen[1].modifierFlags, 0x900010u);
    EXPECT_EQ(seen[2].type, Type::keyDown);
    EXPECT_EQ(seen[2].modifierFlags, 0x900010u);
    EXPECT_EQ(seen[3].modifierFlags, 0x100010u);
    EXPECT_EQ(seen[4].modifierFlags, 0u);
    EXPECT_EQ(field->text(), "");
}

TEST_F(QtKeyEventMonitorsTest, AHandlerMayRemoveItselfAndGlobalMonitorsInstallWithoutRawEvents)
{
    MonitorToken self = *monitors.addLocalMonitor(keyDownMask, [&](const KeyEvent&) {
        monitors.removeMonitor(self);
        return true;
    });
    send(QEvent::KeyPress, Qt::Key_A, 38, 'a', "a");
    send(QEvent::KeyPress, Qt::Key_A, 38, 'a', "a");
    EXPECT_EQ(field->text(), "a");
    auto global = monitors.addGlobalMonitor(keyDownMask, [](const KeyEvent&) {});
    ASSERT_TRUE(global);
    tokens.push_back(*global);
}

} // namespace
} // namespace veskaro::platform::linux_impl

int main(int argc, char** argv)
{
    // Also when CTest lists the tests, which it does without the test environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
