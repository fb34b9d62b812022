#include "keys/KeyCapture.h"
#include "keys/KeyboardSettings.h"

#include "support/FakeKeyEventMonitors.h"
#include "support/FakeKeyboardLayout.h"
#include "support/FakeWorkspace.h"
#include "support/KeyEventScript.h"
#include "support/VirtualDispatcher.h"

#include <gtest/gtest.h>

#include <memory>

namespace veskaro {
namespace {

using M = ModifierKey;

class KeyCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        capture->onChanged = [this] { holdings.push_back(capture->holding().value_or("-")); };
        capture->start([this] { ++escapes; }, [this] { ++returns; });
    }

    // Presses each key that is up and releases each key that is down, in order.
    void toggle(std::initializer_list<M::Value> keys)
    {
        for (auto key : keys) {
            held.contains(key) ? held.erase(key) : held.insert(key);
            EXPECT_TRUE(monitors.sendLocal(test::modifierChange(key, held)));
        }
    }
    bool typeKey(std::uint16_t key, bool repeat = false)
    {
        bool down = monitors.sendLocal(test::keyDown(key, held, repeat));
        bool up = monitors.sendLocal(test::keyUp(key, held));
        return down && up;
    }

    test::FakeKeyEventMonitors monitors;
    test::ScopedInstall<platform::KeyEventMonitors> installedMonitors { monitors };
    test::FakeKeyboardLayout layout;
    test::ScopedInstall<platform::KeyboardLayout> installedLayout { layout };
    std::unique_ptr<KeyCapture> capture = std::make_unique<KeyCapture>();
    ModifierSet held;
    std::vector<std::string> holdings;
    int escapes = 0;
    int returns = 0;
};

TEST_F(KeyCaptureTest, ModifierOnlyTakesThePeakSetWithSides)
{
    toggle({ M::rightCommand, M::rightCommand });
    EXPECT_EQ(capture->combo(), KeyCombo::rightCommand);
    EXPECT_EQ(capture->holding(), std::nullopt);

    holdings.clear();
    toggle({ M::leftControl, M::leftOption, M::leftOption, M::leftControl });
    EXPECT_EQ(capture->combo(), KeyCombo({ M::leftControl, M::leftOption }, std::nullopt));
    EXPECT_EQ(holdings, (std::vector<std::string> { "左⌃", "左⌃+左⌥", "左⌃", "-" }));

    // A new press replaces the captured combination.
    toggle({ M::fn, M::fn });
    EXPECT_EQ(capture->combo(), KeyCombo::fn);
}

TEST_F(KeyCaptureTest, KeyWithModifiersDropsSidesAndReleasingAddsNothing)
{
    toggle({ M::rightCommand, M::rightOption });
    EXPECT_TRUE(typeKey(2));
    const KeyCombo optionCommandD({ M::option, M::command }, MacKeyCode { 2 });
    EXPECT_EQ(capture->combo(), optionCommandD);
    EXPECT_EQ(capture->holding(), std::nullopt);
    toggle({ M::rightOption, M::rightCommand });
    EXPECT_EQ(capture->combo(), optionCommandD);

    // fn is dropped for F-keys but kept for Space; a repeat changes nothing.
    toggle({ M::fn });
    typeKey(96);
    EXPECT_EQ(capture->combo(), KeyCombo({}, MacKeyCode { 96 }));
    typeKey(49);
    typeKey(0, true);
    EXPECT_EQ(capture->combo(), KeyCombo::fnSpace);
    toggle({ M::fn });

    typeKey(0);
    EXPECT_EQ(capture->combo(), KeyCombo({}, MacKeyCode { 0 }));
}

TEST_F(KeyCaptureTest, EscapeAndReturnWithNothingHeldCallBack)
{
    capture->choose(KeyCombo::fnSpace);
    EXPECT_TRUE(typeKey(53));
    EXPECT_TRUE(typeKey(36));
    EXPECT_TRUE(typeKey(76));
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(returns, 2);
    EXPECT_EQ(capture->combo(), KeyCombo::fnSpace);

    toggle({ M::leftCommand });
    typeKey(36);
    EXPECT_EQ(returns, 2);
    EXPECT_EQ(capture->combo(), KeyCombo({ M::command }, MacKeyCode { 36 }));
}

TEST_F(KeyCaptureTest, ChooseClearsTheCurrentPress)
{
    toggle({ M::leftShift });
    capture->choose(KeyCombo::fnSpace);
    EXPECT_EQ(capture->combo(), KeyCombo::fnSpace);
    EXPECT_EQ(capture->holding(), std::nullopt);
    toggle({ M::leftShift }); // the release of a press that choose() ended captures nothing
    EXPECT_EQ(capture->combo(), KeyCombo::fnSpace);
}

TEST_F(KeyCaptureTest, AfterStopOrDestructionKeysPassAgain)
{
    capture->stop();
    EXPECT_FALSE(monitors.sendLocal(test::keyDown(0)));
    capture->start({}, {});
    EXPECT_TRUE(monitors.sendLocal(test::keyDown(0)));
    capture.reset();
    EXPECT_EQ(monitors.localCount(), 0u);
    EXPECT_FALSE(monitors.sendLocal(test::keyDown(0)));
}

TEST_F(KeyCaptureTest, EscapeMayDestroyTheCapture)
{
    capture->start([this] { capture.reset(); }, {});
    EXPECT_TRUE(monitors.sendLocal(test::keyDown(53)));
    EXPECT_FALSE(capture);
    EXPECT_FALSE(monitors.sendLocal(test::keyDown(53)));
}

TEST(KeyboardSettings, OpensTheOlderPaneWhenTheNewerFails)
{
    test::FakeWorkspace workspace;
    test::ScopedInstall<platform::Workspace> installed { workspace };
    EXPECT_TRUE(KeyboardSettings::globeKeyDoesNothing());
    KeyboardSettings::open();
    ASSERT_EQ(workspace.panes.size(), 1u);
    EXPECT_EQ(workspace.panes[0].paneId, "com.apple.Keyboard-Settings.extension");

    workspace.panes.clear();
    workspace.failingPanes = { "com.apple.Keyboard-Settings.extension", "com.apple.preference.keyboard" };
    KeyboardSettings::open();
    ASSERT_EQ(workspace.panes.size(), 2u);
    EXPECT_EQ(workspace.panes[1].paneId, "com.apple.preference.keyboard");
}

} // namespace
} // namespace veskaro
