#pragma once

#include "mainroad/LoopbackService.h"

#include <atomic>
#include <memory>
#include <optional>

namespace veskaro::desktoptest {
class ChildProcess;
}

namespace veskaro::bench {

// A PulseAudio server of the benchmark's own with two sources fed through pipes: "microphone", a
// tone in real time, as a microphone delivers it, and "recording", which takes as many seconds of
// the tone as asked for at once (a long recording without the wait). Output goes to a null sink,
// so that sounds have somewhere to play.
class SoundServer {
public:
    static constexpr int sourceRate = 48000;

    explicit SoundServer(const std::string& directory);
    ~SoundServer();
    bool ok() const { return ok_; }
    // For PULSE_SERVER.
    std::string address() const { return "unix:" + socket_; }

    // The default source, where a new stream records from.
    bool useSource(const std::string& name);
    // Writes `seconds` of the tone into the pipe at twenty times real time; returns once they are
    // all written, which is once someone records from "recording".
    bool flood(double seconds);

    // Anchors, recording 16 kHz mono in blocks of `blockSeconds` from the same source: the wait from
    // now for the next block of a stream that is already open and running, and for the first block
    // of a stream opened now with pa_simple_new.
    std::vector<double> nextBlockOfOpenStream(int samples, double blockSeconds);
    std::optional<double> firstBlockOfNewStream(double blockSeconds);

private:
    void feed();

    bool ok_ = false;
    std::string microphone_;
    std::string recording_;
    std::string socket_;
    std::unique_ptr<desktoptest::ChildProcess> server_;
    std::atomic<bool> stopping_ { false };
    std::thread feeder_;
};

} // namespace veskaro::bench
