#include "support/TestDictationService.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <set>

namespace veskaro::test {

namespace {

constexpr auto longestStall = std::chrono::seconds(60);

// Standard Base64 as the service reads it: RFC 4648 alphabet, padding required, nothing else.
std::optional<std::vector<std::uint8_t>> decodeBase64(const std::string& text)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        unsigned value = 0;
        int padding = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            char c = text[i + j];
            if (c == '=' && last && j >= 2) {
                ++padding;
                value <<= 6;
                continue;
            }
            auto index = alphabet.find(c);
            if (index == std::string::npos || padding > 0)
                return std::nullopt;
            value = (value << 6) | static_cast<unsigned>(index);
        }
        bytes.push_back(static_cast<std::uint8_t>(value >> 16));
        if (padding < 2)
            bytes.push_back(static_cast<std::uint8_t>(value >> 8));
        if (padding < 1)
            bytes.push_back(static_cast<std::uint8_t>(value));
        // The bits that padding leaves over must be zero in canonical Base64.
        if ((padding == 1 && (value & 0xff)) || (padding == 2 && (value & 0xffff)))
            return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> onlyHeader(const ReceivedRequest& request, const std::string& name)
{
    if (request.headers.count(name) != 1)
        return std::nullopt;
    return request.headers.find(name)->second;
}

} // namespace

ScriptedAnswer ScriptedAnswer::text(const std::string& text)
{
    return json(200, nlohmann::json { { "text", text } }.dump());
}

TestDictationService::TestDictationService()
    : server_(std::make_unique<httplib::Server>())
{
    auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        ReceivedRequest seen;
        seen.method = request.method;
        seen.path = request.path;
        for (auto& [name, value] : request.headers) {
            std::string lowered = name;
            std::transform(
                lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
            // httplib adds these itself; they are not the client's.
            if (lowered == "remote_addr" || lowered == "remote_port" || lowered == "local_addr"
                || lowered == "local_port")
                continue;
            seen.headers.emplace(lowered, value);
        }
        seen.body = request.body;
        seen.remotePort = request.remote_port;
        check(seen);
        ScriptedAnswer answer = nextAnswer(seen.path);
        {
            std::lock_guard lock(mutex_);
            received_.push_back(std::move(seen));
        }
        switch (answer.kind) {
        case ScriptedAnswer::Kind::reply:
            response.status = answer.status;
            response.set_content(answer.body, answer.contentType);
            break;
        case ScriptedAnswer::Kind::stall: {
            std::unique_lock lock(mutex_);
            released_.wait_for(lock, longestStall, [this] { return stopping_; });
            response.status = 504;
            break;
        }
        case ScriptedAnswer::Kind::closeMidAnswer:
            response.status = answer.status;
            response.set_content_provider(
                1000, answer.contentType, [](size_t, size_t, httplib::DataSink&) { return false; });
            break;
        }
    };
    server_->Get(".*", handle);
    server_->Post(".*", handle);
    server_->Put(".*", handle);
    server_->Delete(".*", handle);
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
}

TestDictationService::~TestDictationService()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    released_.notify_all();
    server_->stop();
    thread_.join();
}

std::string TestDictationService::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void TestDictationService::script(const std::string& path, ScriptedAnswer answer)
{
    std::lock_guard lock(mutex_);
    scripts_[path].push_back(std::move(answer));
}

void TestDictationService::expectAudio(std::vector<std::uint8_t> bytes)
{
    std::lock_guard lock(mutex_);
    expectedAudio_ = std::move(bytes);
}

void TestDictationService::expectToken(std::string token)
{
    std::lock_guard lock(mutex_);
    expectedToken_ = std::move(token);
}

std::vector<ReceivedRequest> TestDictationService::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<ReceivedRequest> TestDictationService::received(const std::string& path) const
{
    std::vector<ReceivedRequest> matching;
    for (auto& request : received())
        if (request.path == path)
            matching.push_back(request);
    return matching;
}

std::vector<std::string> TestDictationService::problems() const
{
    std::vector<std::string> all;
    for (auto& request : received())
        for (auto& problem : request.problems)
            all.push_back(request.path + ": " + problem);
    return all;
}

ScriptedAnswer TestDictationService::nextAnswer(const std::string& path)
{
    std::lock_guard lock(mutex_);
    auto& queue = scripts_[path];
    if (!queue.empty()) {
        auto answer = std::move(queue.front());
        queue.pop_front();
        return answer;
    }
    if (path == "/api/register-device")
        return ScriptedAnswer::json(200, nlohmann::json { { "device_token", issuedToken } }.dump());
    if (path == "/api/dictate")
        return ScriptedAnswer::text(defaultText);
    if (path == "/health")
        return ScriptedAnswer::json(200, R"({"ok":true})");
    // No update published.
    if (path == "/update/mac/latest.json")
        return ScriptedAnswer::json(204, "");
    return ScriptedAnswer::json(404, "{}");
}

void TestDictationService::check(ReceivedRequest& request) const
{
    auto& problems = request.problems;
    const std::string json = "application/json; charset=utf-8";
    if (request.path == "/api/register-device") {
        if (request.method != "POST")
            problems.push_back("method " + request.method);
        if (onlyHeader(request, "content-type") != json)
            problems.push_back("content-type is not " + json);
        if (request.body != "{}")
            problems.push_back("body is not {}");
    } else if (request.path == "/health") {
        if (request.method != "GET")
            problems.push_back("method " + request.method);
        if (!request.body.empty())
            problems.push_back("has a body");
        if (request.headers.count("content-type") || request.headers.count("x-device-token"))
            problems.push_back("has an extra header");
    } else if (request.path == "/update/mac/latest.json") {
        if (request.method != "GET")
            problems.push_back("method " + request.method);
        if (!request.body.empty())
            problems.push_back("has a body");
    } else if (request.path == "/api/dictate") {
        if (request.method != "POST")
            problems.push_back("method " + request.method);
        if (onlyHeader(request, "content-type") != json)
            problems.push_back("content-type is not " + json);
        checkDictation(request);
    } else {
        problems.push_back("unknown path");
    }
}

void TestDictationService::checkDictation(ReceivedRequest& request) const
{
    auto& problems = request.problems;
    std::optional<std::string> wantedToken;
    std::optional<std::vector<std::uint8_t>> wantedAudio;
    {
        std::lock_guard lock(mutex_);
        wantedToken = expectedToken_ ? *expectedToken_ : issuedToken;
        wantedAudio = expectedAudio_;
    }
    if (onlyHeader(request, "x-device-token") != wantedToken)
        problems.push_back("X-Device-Token is not " + *wantedToken);

    auto body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object()) {
        problems.push_back("body is not a JSON object");
        return;
    }
    static const std::set<std::string> members { "audio", "mime", "mode", "vocab" };
    for (auto& [key, value] : body.items())
        if (!members.count(key))
            problems.push_back("unexpected member " + key);

    if (!body.contains("audio") || !body["audio"].is_string()) {
        problems.push_back("audio is not a string");
    } else if (auto audio = decodeBase64(body["audio"].get<std::string>())) {
        request.audio = std::move(*audio);
        if (wantedAudio && request.audio != *wantedAudio)
            problems.push_back("audio does not decode to the recording");
    } else {
        problems.push_back("audio is not standard Base64");
    }
    if (!body.contains("mime") || body["mime"] != "audio/mp4")
        problems.push_back("mime is not audio/mp4");
    if (!body.contains("mode") || !body["mode"].is_string())
        problems.push_back("mode is not a string");
    else
        request.mode = body["mode"].get<std::string>();

    if (!body.contains("vocab"))
        return;
    auto& vocab = body["vocab"];
    if (!vocab.is_array() || vocab.empty()) {
        problems.push_back("vocab is not a non-empty array");
        return;
    }
    std::vector<VocabEntry> entries;
    for (auto& element : vocab) {
        bool wellFormed = element.is_object() && element.size() == 2 && element.contains("word")
            && element["word"].is_string() && element.contains("sounds_like") && element["sounds_like"].is_array()
            && std::all_of(element["sounds_like"].begin(), element["sounds_like"].end(),
                [](const nlohmann::json& reading) { return reading.is_string(); });
        if (!wellFormed) {
            problems.push_back("vocab element " + element.dump() + " is not {word, sounds_like}");
            continue;
        }
        entries.push_back(
            { element["word"].get<std::string>(), element["sounds_like"].get<std::vector<std::string>>() });
    }
    request.vocab = std::move(entries);
}

} // namespace veskaro::test
