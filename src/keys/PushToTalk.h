#pragma once

#include <limits>

namespace veskaro {

// Where the recording stands. Equal by case and, for holding, by the time of the press.
struct PTTState {
    enum class Kind { holding, idle, handsFree, awaitingConfirmation, processing };
    Kind kind = Kind::idle;
    double since = 0; // holding only: the time of the press, seconds of uptime

    static constexpr PTTState holding(double since) { return { Kind::holding, since }; }
    static constexpr PTTState idle() { return { Kind::idle, 0 }; }
    static constexpr PTTState handsFree() { return { Kind::handsFree, 0 }; }
    static constexpr PTTState awaitingConfirmation() { return { Kind::awaitingConfirmation, 0 }; }
    static constexpr PTTState processing() { return { Kind::processing, 0 }; }

    friend constexpr bool operator==(const PTTState&, const PTTState&) = default;
};

// One input to the machine. Equal by case and, for key-down and key-up, by time.
struct PTTEvent {
    enum class Kind {
        keyDown,
        keyUp,
        otherKeyPressed,
        cancel,
        finish,
        startHandsFree,
        handsFreeKey,
        limitReached,
        processingFinished,
    };
    Kind kind = Kind::cancel;
    double at = 0; // key-down and key-up only: seconds of uptime

    static constexpr PTTEvent keyDown(double at) { return { Kind::keyDown, at }; }
    static constexpr PTTEvent keyUp(double at) { return { Kind::keyUp, at }; }
    static constexpr PTTEvent otherKeyPressed() { return { Kind::otherKeyPressed, 0 }; }
    static constexpr PTTEvent cancel() { return { Kind::cancel, 0 }; }
    static constexpr PTTEvent finish() { return { Kind::finish, 0 }; }
    static constexpr PTTEvent startHandsFree() { return { Kind::startHandsFree, 0 }; }
    static constexpr PTTEvent handsFreeKey() { return { Kind::handsFreeKey, 0 }; }
    static constexpr PTTEvent limitReached() { return { Kind::limitReached, 0 }; }
    static constexpr PTTEvent processingFinished() { return { Kind::processingFinished, 0 }; }

    friend constexpr bool operator==(const PTTEvent&, const PTTEvent&) = default;
};

enum class PTTAction { none, start, enterHandsFree, pauseForConfirmation, stopAndSend, discard, busy };

// The pure push-to-talk state machine: holding the key records and its release sends; a short tap
// switches to hands-free and the next press sends. It reads no clock: times come with the events.
struct PushToTalk {
    static constexpr double defaultHoldThreshold = 0.35;
    static constexpr double defaultRepeatWindow = 3;
    // Uptimes carry rounding: 10.35 − 10.0 is 0.3499999999999996, which must still count as a hold.
    static constexpr double timeTolerance = 1e-9;

    double holdThreshold = defaultHoldThreshold;
    double repeatWindow = defaultRepeatWindow;
    PTTState state = PTTState::idle();
    bool keyIsDown = false;
    double lastKeyDownAt = -std::numeric_limits<double>::infinity();

    PushToTalk() = default;
    PushToTalk(double threshold, double window)
        : holdThreshold(threshold)
        , repeatWindow(window)
    {
    }

    PTTAction handle(const PTTEvent& event);

    bool isRecording() const
    {
        return state.kind == PTTState::Kind::holding || state.kind == PTTState::Kind::handsFree;
    }
    bool isHandsFree() const { return state.kind == PTTState::Kind::handsFree; }
    bool canCancel() const { return isRecording() || state.kind == PTTState::Kind::awaitingConfirmation; }

private:
    PTTAction keyDown(double at);
    PTTAction keyUp(double at);
};

} // namespace veskaro
