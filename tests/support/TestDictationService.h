#pragma once

#include "vocabulary/VocabEntry.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace veskaro::test {

// One answer of the script.
struct ScriptedAnswer {
    enum class Kind {
        reply,
        // Holds the request without answering until the service stops (the client must time out).
        stall,
        // Sends the status line and headers announcing a body, then closes the connection.
        closeMidAnswer,
    };
    Kind kind = Kind::reply;
    int status = 200;
    std::string body;
    std::string contentType = "application/json";

    static ScriptedAnswer json(int status, std::string body) { return { Kind::reply, status, std::move(body) }; }
    static ScriptedAnswer text(const std::string& text);
    static ScriptedAnswer stall() { return { Kind::stall, 0, {} }; }
    static ScriptedAnswer closeMidAnswer() { return { Kind::closeMidAnswer, 200, {} }; }
};

// What the service received, with every way the request broke the wire format.
struct ReceivedRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> headers; // names lower-cased
    std::string body;
    int remotePort = 0;
    // Decoded from a dictation request.
    std::vector<std::uint8_t> audio;
    std::string mode;
    std::optional<std::vector<VocabEntry>> vocab;
    std::vector<std::string> problems;
};

// The dictation service, on 127.0.0.1 on a port of its own. It checks every request strictly and
// answers from a script per path; with no script left it answers as a healthy service would:
// registration gives `issuedToken`, dictation gives `defaultText`, "/health" gives 200.
class TestDictationService {
public:
    TestDictationService();
    ~TestDictationService();
    TestDictationService(const TestDictationService&) = delete;
    TestDictationService& operator=(const TestDictationService&) = delete;

    // "http://127.0.0.1:<port>", to be used as the service base URL.
    std::string baseUrl() const;

    void script(const std::string& path, ScriptedAnswer answer);
    // The audio a dictation request must carry, and the token it must present.
    void expectAudio(std::vector<std::uint8_t> bytes);
    void expectToken(std::string token);

    std::vector<ReceivedRequest> received() const;
    std::vector<ReceivedRequest> received(const std::string& path) const;
    // Every problem of every request, each prefixed with its path; empty when all were well formed.
    std::vector<std::string> problems() const;

    std::string issuedToken = "device-token-1";
    std::string defaultText = "こんにちは。";

private:
    ScriptedAnswer nextAnswer(const std::string& path);
    void check(ReceivedRequest& request) const;
    void checkDictation(ReceivedRequest& request) const;

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
    std::map<std::string, std::deque<ScriptedAnswer>> scripts_;
    std::vector<ReceivedRequest> received_;
    std::optional<std::vector<std::uint8_t>> expectedAudio_;
    std::optional<std::string> expectedToken_;
};

} // namespace veskaro::test
