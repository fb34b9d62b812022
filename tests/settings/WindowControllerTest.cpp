#include "SettingsFixture.h"
#include "config/ConfigStore.h"
#include "settings/VoiceSettingsKeyRecorder.h"
#include "settings/VoiceSettingsRootView.h"
#include "settings/VoiceSettingsWindowController.h"
#include "support/UiTest.h"
#include "ui/WindowCommands.h"

#include <QApplication>
#include <QScreen>
#include <QShortcut>
#include <QTest>

namespace veskaro {
namespace {

// The one controller of the run, on the fakes; every test starts with the window closed and no sheet.
class SettingsWindowController : public test::SettingsFixture {
protected:
    SettingsWindowController()
    {
        controller.close();
        controller.model().setKeyCapture(std::nullopt);
        controller.model().setErrorMessage(std::nullopt);
    }
    ~SettingsWindowController() override
    {
        controller.close();
        controller.model().setKeyCapture(std::nullopt);
    }
    VoiceSettingsWindowController& controller = VoiceSettingsWindowController::shared();
};

TEST_F(SettingsWindowController, OneWindowMadeAtTheFirstShowAndCentredOnlyThen)
{
    ConfigStore::setMode("mail");
    controller.reload();
    if (!controller.window()) {
        EXPECT_NE(controller.model().mode(), "mail") << "reload before the first show reads nothing";
    }

    controller.show(VoiceSettingsSection::writing);
    QWidget* window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(controller.isShown());
    EXPECT_EQ(controller.model().mode(), "mail");
    EXPECT_EQ(controller.section(), VoiceSettingsSection::writing);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("VESKARO Voice"));
    EXPECT_EQ(window->minimumSize(), QSize(850, 590));
    EXPECT_EQ(window->size(), QSize(940, 690));
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Within the margins of a window frame.
    EXPECT_LE((window->geometry().center() - centre).manhattanLength(), 8) << "centred when made";

    window->move(window->pos() + QPoint(37, 21));
    const QPoint moved = window->pos();
    controller.close();
    EXPECT_FALSE(controller.isShown());
    controller.model().setSearch("残る");
    controller.show(VoiceSettingsSection::dictionary);
    EXPECT_EQ(controller.window(), window) << "the same window again";
    EXPECT_EQ(window->pos(), moved) << "where the user left it";
    EXPECT_EQ(controller.model().search(), "残る") << "transient state survives closing";
    controller.model().setSearch("");
}

TEST_F(SettingsWindowController, TheLiveStateIsRefreshedEveryTwoSecondsOnlyWhileOnScreen)
{
    controller.show();
    EXPECT_TRUE(controller.isRefreshing());
    const int before = loginItems.statusReads;
    clock.advance(2.0);
    EXPECT_EQ(loginItems.statusReads, before + 1);
    trust.trusted = !controller.model().accessibilityGranted();
    clock.advance(2.0);
    EXPECT_EQ(controller.model().accessibilityGranted(), trust.trusted);

    controller.close();
    EXPECT_FALSE(controller.isRefreshing());
    const int hidden = loginItems.statusReads;
    clock.advance(10.0);
    EXPECT_EQ(loginItems.statusReads, hidden) << "nothing runs while the window is hidden";
}

TEST_F(SettingsWindowController, CallbacksAreTheModelsAndTheKeyRecorderOpensOnTheFirstKey)
{
    std::vector<bool> capturing;
    controller.onKeyCaptureChanged = [&](bool on) { capturing.push_back(on); };
    int changes = 0;
    controller.onChanged = [&] { ++changes; };
    controller.show();
    controller.model().setSoundsPlayed(false);
    EXPECT_EQ(changes, 1) << "the model runs the callback given to the controller";
    controller.onChanged = [&] { changes += 10; };
    controller.model().setSoundsPlayed(true);
    EXPECT_EQ(changes, 11) << "a later callback replaces the first one";

    controller.showKeyRecorder();
    ASSERT_TRUE(controller.model().keyCapture());
    EXPECT_EQ(controller.model().keyCapture()->action, KeyAction::activate);
    EXPECT_EQ(controller.model().keyCapture()->index, 0);
    EXPECT_TRUE(controller.isKeyRecorderOpen());
    EXPECT_EQ(capturing, std::vector<bool> { true });
    controller.close();
    EXPECT_EQ(capturing, (std::vector<bool> { true, false })) << "closing the window gives the keys back";
    EXPECT_FALSE(controller.isKeyRecorderOpen());
    controller.show();
    EXPECT_EQ(capturing, (std::vector<bool> { true, false, true })) << "and showing it suspends them again";
    controller.onKeyCaptureChanged = nullptr;
    controller.onChanged = nullptr;
}

TEST_F(SettingsWindowController, TheWindowCommandsAreInstalledOnce)
{
    for (int i = 0; i < 3; ++i)
        controller.installEditMenuIfNeeded();
    controller.show(VoiceSettingsSection::help);
    EXPECT_EQ(ui::windowCommandCount(controller.window()), 1);
    QWidget other;
    other.show();
    QApplication::processEvents();
    EXPECT_EQ(ui::windowCommandCount(&other), 1) << "every window of ours gets them";

    // Ctrl+W closes the window the keys are typed in; Ctrl+, brings the settings back.
    controller.window()->activateWindow();
    QApplication::setActiveWindow(controller.window());
    QTest::keyClick(controller.window(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(controller.isShown());
    QApplication::setActiveWindow(&other);
    QTest::keyClick(&other, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_TRUE(controller.isShown());
    EXPECT_EQ(controller.section(), VoiceSettingsSection::settings);
}

TEST_F(SettingsWindowController, AWindowThatClosesItselfOnCtrlWKeepsItsOwnCommand)
{
    // As the plain-text vocabulary window does: its Ctrl+W cancels its edit. Two shortcuts for one key
    // would run neither.
    QWidget own;
    int closed = 0;
    QObject::connect(new QShortcut(QKeySequence::Close, &own), &QShortcut::activated, &own, [&] { ++closed; });
    controller.show();
    own.show();
    QApplication::processEvents();
    QApplication::setActiveWindow(&own);
    QTest::keyClick(&own, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(own.isVisible()) << "its own command, not the window commands' close";
    controller.model().setSection(VoiceSettingsSection::help);
    QTest::keyClick(&own, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(controller.section(), VoiceSettingsSection::settings) << "Ctrl+, still works there";
}

} // namespace
} // namespace veskaro

int main(int argc, char** argv) { return veskaro::test::runUiTests(argc, argv); }
