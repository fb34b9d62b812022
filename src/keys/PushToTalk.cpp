#include "keys/PushToTalk.h"

namespace veskaro {

using Kind = PTTState::Kind;

PTTAction PushToTalk::keyDown(double at)
{
    if (state.kind == Kind::awaitingConfirmation) {
        // Paused at the limit: only a fresh press sends, however long a held key repeats.
        if (keyIsDown)
            return PTTAction::none;
        keyIsDown = true;
        lastKeyDownAt = at;
        state = PTTState::processing();
        return PTTAction::stopAndSend;
    }
    if (keyIsDown && at - lastKeyDownAt < repeatWindow - timeTolerance) {
        lastKeyDownAt = at;
        return PTTAction::none;
    }
    keyIsDown = true;
    lastKeyDownAt = at;
    switch (state.kind) {
    case Kind::idle:
        state = PTTState::holding(at);
        return PTTAction::start;
    case Kind::holding: // a second press after a release that never arrived
    case Kind::handsFree:
        state = PTTState::processing();
        return PTTAction::stopAndSend;
    case Kind::processing:
        return PTTAction::busy;
    case Kind::awaitingConfirmation:
        break;
    }
    return PTTAction::none;
}

PTTAction PushToTalk::keyUp(double at)
{
    if (!keyIsDown)
        return PTTAction::none;
    keyIsDown = false;
    if (state.kind != Kind::holding)
        return PTTAction::none;
    if (at - state.since >= holdThreshold - timeTolerance) {
        state = PTTState::processing();
        return PTTAction::stopAndSend;
    }
    state = PTTState::handsFree();
    return PTTAction::enterHandsFree;
}

PTTAction PushToTalk::handle(const PTTEvent& event)
{
    const Kind current = state.kind;
    const bool recording = current == Kind::holding || current == Kind::handsFree;
    switch (event.kind) {
    case PTTEvent::Kind::keyDown:
        return keyDown(event.at);
    case PTTEvent::Kind::keyUp:
        return keyUp(event.at);
    case PTTEvent::Kind::otherKeyPressed:
        if (current == Kind::holding && keyIsDown) {
            state = PTTState::idle();
            return PTTAction::discard;
        }
        return PTTAction::none;
    case PTTEvent::Kind::cancel:
        if (!canCancel())
            return PTTAction::none;
        state = PTTState::idle();
        return PTTAction::discard;
    case PTTEvent::Kind::finish:
        if (!canCancel())
            return PTTAction::none;
        state = PTTState::processing();
        return PTTAction::stopAndSend;
    case PTTEvent::Kind::startHandsFree:
        if (current == Kind::idle) {
            state = PTTState::handsFree();
            return PTTAction::start;
        }
        return current == Kind::processing ? PTTAction::busy : PTTAction::none;
    case PTTEvent::Kind::handsFreeKey:
        switch (current) {
        case Kind::idle:
            state = PTTState::handsFree();
            return PTTAction::start;
        case Kind::holding:
            state = PTTState::handsFree();
            return PTTAction::enterHandsFree;
        case Kind::handsFree:
        case Kind::awaitingConfirmation:
            state = PTTState::processing();
            return PTTAction::stopAndSend;
        case Kind::processing:
            return PTTAction::busy;
        }
        return PTTAction::none;
    case PTTEvent::Kind::limitReached:
        if (!recording)
            return PTTAction::none;
        state = PTTState::awaitingConfirmation();
        return PTTAction::pauseForConfirmation;
    case PTTEvent::Kind::processingFinished:
        if (current == Kind::processing)
            state = PTTState::idle();
        return PTTAction::none;
    }
    return PTTAction::none;
}

} // namespace veskaro
