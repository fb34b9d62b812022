#include "keys/ModifierKeyMonitor.h"

#include "support/FakeKeyEventMonitors.h"
#include "support/FakeKeyboardLayout.h"
#include "support/KeyEventScript.h"
#include "support/VirtualDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veskaro {
namespace {

using M = ModifierKey;
using Log = std::vector<std::string>;

struct Step {
    enum Kind { press, release, type, repeat, countUnseen, stop, releaseIfDown, consumed } kind;
    int value = 0; // a ModifierKey, a key code or a number of key-downs
    Log expect = {};
};

Step press(M::Value key, Log expect = {}) { return { Step::press, key, std::move(expect) }; }
Step release(M::Value key, Log expect = {}) { return { Step::release, key, std::move(expect) }; }
Step type(int code, Log expect = {}) { return { Step::type, code, std::move(expect) }; }
Step repeat(int code, Log expect = {}) { return { Step::repeat, code, std::move(expect) }; }
// Key-downs that the system counted but the monitor never received.
Step unseen(int count) { return { Step::countUnseen, count }; }

struct Script {
    const char* name;
    KeyBindings bindings;
    std::vector<Step> steps;
};

KeyBindings activating(std::vector<KeyCombo> activate, std::vector<KeyCombo> handsFree = { KeyCombo::fnSpace })
{
    return { std::move(activate), std::move(handsFree), true, true };
}

class ModifierKeyMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        monitor.onActivateDown = [this](const KeyCombo& combo) { log.push_back("down " + combo.displayName()); };
        monitor.onActivateUp = [this] { log.push_back("up"); };
        monitor.onHandsFree = [this](const KeyCombo& combo) { log.push_back("handsFree " + combo.displayName()); };
        monitor.onOtherKey = [this](std::optional<MacKeyCode> key) {
            log.push_back(key ? "other " + std::to_string(key->value) : "other unseen");
        };
        monitor.onFnChanged = [this](bool down) { log.push_back(down ? "fn on" : "fn off"); };
    }

    void run(const Script& script)
    {
        SCOPED_TRACE(script.name);
        monitor.start(script.bindings);
        for (std::size_t i = 0; i < script.steps.size(); ++i) {
            const Step& step = script.steps[i];
            act(step);
            EXPECT_EQ(log, step.expect) << "step " << i;
            log.clear();
        }
    }

    void act(const Step& step)
    {
        switch (step.kind) {
        case Step::press:
        case Step::release: {
            M key(static_cast<M::Value>(step.value));
            step.kind == Step::press ? held.insert(key) : held.erase(key);
            monitors.sendGlobal(test::modifierChange(key, held));
            break;
        }
        case Step::type:
        case Step::repeat:
            ++monitors.counter;
            monitors.sendGlobal(test::keyDown(static_cast<std::uint16_t>(step.value), held, step.kind == Step::repeat));
            break;
        case Step::countUnseen:
            monitors.counter += step.value;
            break;
        case Step::stop:
            monitor.stop();
            break;
        case Step::releaseIfDown:
            monitor.releaseIfDown();
            break;
        case Step::consumed:
            ++monitors.counter;
            monitor.handsFreeConsumed(KeyCombo::fnSpace);
            break;
        }
    }

    test::FakeKeyEventMonitors monitors;
    test::ScopedInstall<platform::KeyEventMonitors> installedMonitors { monitors };
    test::FakeKeyboardLayout layout;
    test::ScopedInstall<platform::KeyboardLayout> installedLayout { layout };
    ModifierKeyMonitor monitor;
    ModifierSet held;
    Log log;
};

TEST_F(ModifierKeyMonitorTest, EventSequences)
{
    const KeyCombo leftControlOption({ M::leftControl, M::leftOption }, std::nullopt);
    const Script scripts[] = {
        { "right command alone; left command is another key", activating({ KeyCombo::rightCommand }),
            { press(M::rightCommand, { "down 右⌘" }), release(M::rightCommand, { "up" }), press(M::leftCommand),
                release(M::leftCommand) } },
        { "a second modifier during the hold is reported once", activating({ KeyCombo::rightCommand }),
            { press(M::rightCommand, { "down 右⌘" }), press(M::leftCommand, { "other 55" }), release(M::leftCommand),
                release(M::rightCommand, { "up" }) } },
        { "a seen key during the hold", activating({ KeyCombo::rightCommand }),
            { press(M::rightCommand, { "down 右⌘" }), type(0, { "other 0" }), release(M::rightCommand, { "up" }) } },
        { "an unseen key-down is reported before the release", activating({ KeyCombo::rightCommand }),
            { press(M::rightCommand, { "down 右⌘" }), unseen(1), release(M::rightCommand, { "other unseen", "up" }) } },
        { "a chord needs both keys; either release ends it", activating({ leftControlOption }),
            { press(M::leftControl), press(M::leftOption, { "down 左⌃+左⌥" }), release(M::leftControl, { "up" }),
                release(M::leftOption), press(M::leftOption), press(M::leftControl, { "down 左⌃+左⌥" }),
                release(M::leftOption, { "up" }) } },
        { "an extra modifier held before prevents a match", activating({ KeyCombo::rightCommand }),
            { press(M::leftShift), press(M::rightCommand), release(M::rightCommand), release(M::leftShift) } },
        { "modifier-only hands-free fires on a clean release only",
            activating({ KeyCombo::rightCommand }, { KeyCombo::rightOption }),
            { press(M::rightOption), release(M::rightOption, { "handsFree 右⌥" }), press(M::rightOption), type(0),
                release(M::rightOption), press(M::rightOption), unseen(2), release(M::rightOption) } },
        { "fn hands-free key with nothing held; its repeat does not fire again", activating({ KeyCombo::rightCommand }),
            { press(M::fn, { "fn on" }), type(49, { "handsFree fn+Space" }), repeat(49), release(M::fn, { "fn off" }),
                type(49) } },
        { "fn hands-free key during a fn hold counts as the hold's own", activating({ KeyCombo::fn }),
            { press(M::fn, { "fn on", "down fn" }), type(49, { "handsFree fn+Space" }), repeat(49), type(179), type(63),
                release(M::fn, { "fn off", "up" }) } },
        { "a hands-free hot key that took the key-down still counts as the hold's own", activating({ KeyCombo::fn }),
            { press(M::fn, { "fn on", "down fn" }), { Step::consumed, 0, { "handsFree fn+Space" } },
                release(M::fn, { "fn off", "up" }) } },
        { "a lost release is re-armed by the next press", activating({ KeyCombo::rightCommand }),
            { press(M::rightCommand, { "down 右⌘" }), press(M::rightCommand, { "down 右⌘" }), unseen(1),
                press(M::rightCommand, { "down 右⌘" }), release(M::rightCommand, { "up" }) } },
        { "stop reports fn up; later events are ignored", activating({ KeyCombo::rightCommand }),
            { press(M::fn, { "fn on" }), press(M::rightCommand), { Step::stop, 0, { "fn off" } },
                release(M::rightCommand), release(M::fn) } },
        { "stop during a voice-input hold with fn down", activating({ KeyCombo::rightCommand }),
            { press(M::fn, { "fn on" }), release(M::fn, { "fn off" }), press(M::rightCommand, { "down 右⌘" }),
                press(M::fn, { "fn on", "other 63" }), { Step::stop, 0, { "up", "fn off" } }, type(0) } },
        { "releaseIfDown ends a hands-free hold silently",
            activating({ KeyCombo::rightCommand }, { KeyCombo::rightOption }),
            { press(M::rightOption), { Step::releaseIfDown }, release(M::rightOption),
                press(M::rightCommand, { "down 右⌘" }), { Step::releaseIfDown, 0, { "up" } },
                release(M::rightCommand) } },
    };
    for (const Script& script : scripts) {
        run(script);
        monitor.stop();
        log.clear();
        held = {};
    }
}

TEST_F(ModifierKeyMonitorTest, StartInstallsBothMonitorsAndRestartingReleases)
{
    monitor.start(activating({ KeyCombo::rightCommand }));
    EXPECT_EQ(monitors.globalCount(), 1u);
    EXPECT_EQ(monitors.localCount(), 1u);
    held = { M::rightCommand };
    // The local monitor lets the event through to this application.
    EXPECT_FALSE(monitors.sendLocal(test::modifierChange(M::rightCommand, held)));
    EXPECT_EQ(log, (Log { "down 右⌘" }));
    monitor.start(activating({ KeyCombo::rightOption }));
    EXPECT_EQ(log, (Log { "down 右⌘", "up" }));
    EXPECT_EQ(monitors.globalCount(), 1u);
    monitor.stop();
    EXPECT_EQ(monitors.globalCount() + monitors.localCount(), 0u);
    EXPECT_FALSE(monitor.bindings());

    // A monitor that cannot be installed is simply missing.
    monitors.refuseGlobal = true;
    monitor.start(activating({ KeyCombo::rightCommand }));
    EXPECT_EQ(monitors.localCount(), 1u);
    monitor.stop();
}

// The fn key is kept from other applications exactly while a watched binding uses it.
TEST_F(ModifierKeyMonitorTest, ReservesTheFnKeyWhileABindingUsesIt)
{
    monitor.start(activating({ KeyCombo::fn }, { KeyCombo::rightOption }));
    EXPECT_TRUE(monitors.fnKeyReserved);
    monitor.start(activating({ KeyCombo::rightCommand }, { KeyCombo::rightOption }));
    EXPECT_FALSE(monitors.fnKeyReserved) << "restarted without fn";
    monitor.start(activating({ KeyCombo::rightCommand }, { KeyCombo::fnSpace }));
    EXPECT_TRUE(monitors.fnKeyReserved) << "fn+Space alone needs it too";
    monitor.stop();
    EXPECT_FALSE(monitors.fnKeyReserved);
}

TEST_F(ModifierKeyMonitorTest, CounterDifferenceWrapsAround)
{
    monitors.counter = 0xFFFFFFFFu;
    run({ "wrap", activating({ KeyCombo::rightCommand }),
        { press(M::rightCommand, { "down 右⌘" }), unseen(2), release(M::rightCommand, { "other unseen", "up" }) } });
}

} // namespace
} // namespace veskaro
