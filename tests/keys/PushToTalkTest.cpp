#include "keys/PushToTalk.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace veskaro {
namespace {

using A = PTTAction;
using E = PTTEvent;
using S = PTTState;

PushToTalk machineIn(S state, bool keyIsDown)
{
    PushToTalk ptt;
    ptt.state = state;
    ptt.keyIsDown = keyIsDown;
    if (keyIsDown)
        ptt.lastKeyDownAt = state.kind == S::Kind::holding ? state.since : 5.0;
    return ptt;
}

struct Cell {
    S from;
    bool keyIsDown;
    E event;
    A action;
    S to;
};

// Every event in every state (with and without the key held where that matters). Times: the key went
// down at 5.0 (or at `since` when holding); key events arrive at 20.0, outside the repeat window.
TEST(PushToTalk, StateByEventTable)
{
    const S holding = S::holding(5.0);
    const S idle = S::idle(), handsFree = S::handsFree(), awaiting = S::awaitingConfirmation(),
            processing = S::processing();
    const std::vector<Cell> cells {
        // keyDown with the key up
        { idle, false, E::keyDown(20), A::start, S::holding(20) },
        { holding, false, E::keyDown(20), A::stopAndSend, processing },
        { handsFree, false, E::keyDown(20), A::stopAndSend, processing },
        { awaiting, false, E::keyDown(20), A::stopAndSend, processing },
        { processing, false, E::keyDown(20), A::busy, processing },
        // keyDown with the key believed down, 3 s or more after the last key-down
        { holding, true, E::keyDown(20), A::stopAndSend, processing },
        { handsFree, true, E::keyDown(20), A::stopAndSend, processing },
        { awaiting, true, E::keyDown(20), A::none, awaiting },
        { processing, true, E::keyDown(20), A::busy, processing },
        // keyUp
        { idle, false, E::keyUp(20), A::none, idle },
        { holding, true, E::keyUp(20), A::stopAndSend, processing },
        { holding, true, E::keyUp(5.2), A::enterHandsFree, handsFree },
        { holding, false, E::keyUp(20), A::none, holding },
        { handsFree, true, E::keyUp(20), A::none, handsFree },
        { awaiting, true, E::keyUp(20), A::none, awaiting },
        { processing, true, E::keyUp(20), A::none, processing },
        // otherKeyPressed
        { idle, false, E::otherKeyPressed(), A::none, idle },
        { holding, true, E::otherKeyPressed(), A::discard, idle },
        { holding, false, E::otherKeyPressed(), A::none, holding },
        { handsFree, true, E::otherKeyPressed(), A::none, handsFree },
        { awaiting, true, E::otherKeyPressed(), A::none, awaiting },
        { processing, true, E::otherKeyPressed(), A::none, processing },
        // cancel
        { idle, false, E::cancel(), A::none, idle },
        { holding, true, E::cancel(), A::discard, idle },
        { handsFree, false, E::cancel(), A::discard, idle },
        { awaiting, false, E::cancel(), A::discard, idle },
        { processing, false, E::cancel(), A::none, processing },
        // finish
        { idle, false, E::finish(), A::none, idle },
        { holding, true, E::finish(), A::stopAndSend, processing },
        { handsFree, false, E::finish(), A::stopAndSend, processing },
        { awaiting, false, E::finish(), A::stopAndSend, processing },
        { processing, false, E::finish(), A::none, processing },
        // startHandsFree
        { idle, false, E::startHandsFree(), A::start, handsFree },
        { holding, true, E::startHandsFree(), A::none, holding },
        { handsFree, false, E::startHandsFree(), A::none, handsFree },
        { awaiting, false, E::startHandsFree(), A::none, awaiting },
        { processing, false, E::startHandsFree(), A::busy, processing },
        // handsFreeKey
        { idle, false, E::handsFreeKey(), A::start, handsFree },
        { holding, true, E::handsFreeKey(), A::enterHandsFree, handsFree },
        { handsFree, false, E::handsFreeKey(), A::stopAndSend, processing },
        { awaiting, false, E::handsFreeKey(), A::stopAndSend, processing },
        { processing, false, E::handsFreeKey(), A::busy, processing },
        // limitReached
        { idle, false, E::limitReached(), A::none, idle },
        { holding, true, E::limitReached(), A::pauseForConfirmation, awaiting },
        { handsFree, false, E::limitReached(), A::pauseForConfirmation, awaiting },
        { awaiting, false, E::limitReached(), A::none, awaiting },
        { processing, false, E::limitReached(), A::none, processing },
        // processingFinished
        { idle, false, E::processingFinished(), A::none, idle },
        { holding, true, E::processingFinished(), A::none, holding },
        { handsFree, false, E::processingFinished(), A::none, handsFree },
        { awaiting, false, E::processingFinished(), A::none, awaiting },
        { processing, false, E::processingFinished(), A::none, idle },
    };
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        PushToTalk ptt = machineIn(cell.from, cell.keyIsDown);
        const double lastBefore = ptt.lastKeyDownAt;
        EXPECT_EQ(ptt.handle(cell.event), cell.action) << "cell " << i;
        EXPECT_EQ(ptt.state, cell.to) << "cell " << i;
        if (cell.event.kind != E::Kind::keyDown && cell.event.kind != E::Kind::keyUp) {
            EXPECT_EQ(ptt.keyIsDown, cell.keyIsDown) << "cell " << i;
            EXPECT_EQ(ptt.lastKeyDownAt, lastBefore) << "cell " << i;
        }
    }
}

struct Step {
    E event;
    A action;
};

void play(PushToTalk& ptt, const std::vector<Step>& steps)
{
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(ptt.handle(steps[i].event), steps[i].action) << "step " << i;
}

TEST(PushToTalk, FreshMachineIsIdleAndIgnoresARelease)
{
    PushToTalk ptt;
    EXPECT_FALSE(ptt.isRecording());
    EXPECT_FALSE(ptt.isHandsFree());
    EXPECT_FALSE(ptt.canCancel());
    EXPECT_EQ(ptt.lastKeyDownAt, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(ptt.handle(E::keyUp(1.0)), A::none);
    EXPECT_EQ(ptt.state, S::idle());
}

// The boundary must hold for times as uptime delivers them, not only for exact binary fractions.
TEST(PushToTalk, ReleaseAtTheThresholdIsAHold)
{
    for (double press : { 10.0, 0.1, 12345.678, 98765.4321 }) {
        PushToTalk ptt;
        ASSERT_EQ(ptt.handle(E::keyDown(press)), A::start);
        EXPECT_EQ(ptt.handle(E::keyUp(press + 0.35)), A::stopAndSend) << press;
        EXPECT_EQ(ptt.state, S::processing());
    }
    PushToTalk ptt;
    ptt.handle(E::keyDown(10.0));
    EXPECT_EQ(ptt.handle(E::keyUp(10.35)), A::stopAndSend);
}

TEST(PushToTalk, TapSwitchesToHandsFreeAndTheNextPressSends)
{
    PushToTalk ptt;
    play(ptt,
        { { E::keyDown(10.0), A::start }, { E::keyUp(10.34), A::enterHandsFree }, { E::keyDown(12.0), A::stopAndSend },
            { E::keyUp(12.1), A::none } });
    EXPECT_EQ(ptt.state, S::processing());
}

TEST(PushToTalk, RepeatsWhileHeldAreIgnoredAndRestartTheWindow)
{
    PushToTalk ptt;
    play(ptt,
        { { E::keyDown(10.0), A::start }, { E::keyDown(12.0), A::none }, { E::keyDown(14.9), A::none },
            { E::keyDown(18.0), A::stopAndSend } });
    EXPECT_EQ(ptt.lastKeyDownAt, 18.0);
}

TEST(PushToTalk, LimitWhileHeldWaitsForAFreshPress)
{
    PushToTalk ptt;
    play(ptt,
        { { E::keyDown(10.0), A::start }, { E::limitReached(), A::pauseForConfirmation },
            { E::keyDown(20.0), A::none }, // still believed down, even long after
            { E::keyUp(21.0), A::none }, { E::keyDown(22.0), A::stopAndSend } });
    EXPECT_TRUE(ptt.keyIsDown);
}

TEST(PushToTalk, ReleaseAfterDiscardOrHandsFreeKeyIsAbsorbed)
{
    PushToTalk discarded;
    play(discarded,
        { { E::keyDown(10.0), A::start }, { E::otherKeyPressed(), A::discard }, { E::keyUp(11.0), A::none },
            { E::keyDown(11.5), A::start } });

    PushToTalk handsFree;
    play(handsFree,
        { { E::keyDown(10.0), A::start }, { E::handsFreeKey(), A::enterHandsFree }, { E::keyUp(11.0), A::none } });
    EXPECT_TRUE(handsFree.isHandsFree());
    EXPECT_TRUE(handsFree.canCancel());
}

TEST(PushToTalk, BusyWhileProcessingUntilFinished)
{
    PushToTalk ptt;
    play(ptt,
        { { E::keyDown(10.0), A::start }, { E::keyUp(11.0), A::stopAndSend }, { E::keyDown(12.0), A::busy },
            { E::keyUp(12.1), A::none }, { E::startHandsFree(), A::busy }, { E::processingFinished(), A::none },
            { E::keyDown(13.0), A::start } });
}

} // namespace
} // namespace veskaro
