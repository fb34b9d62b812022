#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace veskaro::bench {

using Clock = std::chrono::steady_clock;

// The dictation service on 127.0.0.1, read with large buffers so that it notes the moment the last
// byte of each dictation body arrives. Keeps connections open as a real service does; registration
// and "/health" answer at once, a dictation with `answerText`.
class LoopbackService {
public:
    struct Dictation {
        Clock::time_point lastByte;
        std::string body;
    };

    explicit LoopbackService(std::string answerText);
    ~LoopbackService();
    LoopbackService(const LoopbackService&) = delete;
    LoopbackService& operator=(const LoopbackService&) = delete;

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Waits for the dictation after the first `seen` ones; false when none came in time.
    bool waitForDictation(std::size_t seen, std::chrono::seconds timeout, Dictation& out);
    std::size_t dictations() const;

private:
    void accept();
    void serve(int connection);
    void exchange(int connection);

    std::string answer_;
    int listener_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Dictation> dictations_;
    std::vector<int> connections_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
    std::thread acceptor_;
};

} // namespace veskaro::bench
