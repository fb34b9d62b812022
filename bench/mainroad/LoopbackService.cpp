#include "mainroad/LoopbackService.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace veskaro::bench {

namespace {

constexpr std::size_t readChunk = 1u << 20;

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::size_t contentLength(const std::string& head)
{
    std::string lower = lowered(head);
    auto at = lower.find("\r\ncontent-length:");
    return at == std::string::npos ? 0 : std::stoul(lower.substr(at + 17));
}

bool sendAll(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += std::size_t(n);
    }
    return true;
}

std::string response(int status, const std::string& body)
{
    return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Not Found")
        + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

} // namespace

LoopbackService::LoopbackService(std::string answerText)
    : answer_(nlohmann::json { { "text", std::move(answerText) } }.dump())
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0
        || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { accept(); });
}

LoopbackService::~LoopbackService()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (int fd : connections_)
            ::shutdown(fd, SHUT_RDWR);
    }
    ::shutdown(listener_, SHUT_RDWR);
    if (acceptor_.joinable())
        acceptor_.join();
    ::close(listener_);
    for (auto& thread : threads_)
        thread.join();
}

void LoopbackService::accept()
{
    for (;;) {
        int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return;
        int on = 1;
        ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(connection);
            return;
        }
        connections_.push_back(connection);
        threads_.emplace_back([this, connection] { serve(connection); });
    }
}

void LoopbackService::serve(int connection)
{
    exchange(connection);
    std::lock_guard lock(mutex_);
    std::erase(connections_, connection);
    ::close(connection);
}

void LoopbackService::exchange(int connection)
{
    std::vector<char> chunk(readChunk);
    std::string pending;
    for (;;) {
        std::size_t headEnd;
        while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
            ssize_t got = ::recv(connection, chunk.data(), chunk.size(), 0);
            if (got <= 0)
                return;
            pending.append(chunk.data(), std::size_t(got));
        }
        std::string head = pending.substr(0, headEnd + 2);
        std::size_t length = contentLength(head);
        std::string body = pending.substr(headEnd + 4);
        auto lastByte = Clock::now();
        while (body.size() < length) {
            ssize_t got = ::recv(connection, chunk.data(), chunk.size(), 0);
            if (got <= 0)
                return;
            lastByte = Clock::now();
            body.append(chunk.data(), std::size_t(got));
        }
        pending = body.substr(length);
        body.resize(length);

        std::string requestLine = head.substr(0, head.find("\r\n"));
        std::string reply;
        if (requestLine.rfind("POST /api/dictate ", 0) == 0) {
            {
                std::lock_guard lock(mutex_);
                dictations_.push_back({ lastByte, std::move(body) });
            }
            arrived_.notify_all();
            reply = response(200, answer_);
        } else if (requestLine.rfind("POST /api/register-device ", 0) == 0) {
            reply = response(200, R"({"device_token":"bench-device-token"})");
        } else if (requestLine.rfind("GET /health ", 0) == 0) {
            reply = response(200, R"({"ok":true})");
        } else {
            reply = response(404, "{}");
        }
        if (!sendAll(connection, reply))
            return;
    }
}

bool LoopbackService::waitForDictation(std::size_t seen, std::chrono::seconds timeout, Dictation& out)
{
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, timeout, [&] { return dictations_.size() > seen; }))
        return false;
    out = dictations_[seen];
    return true;
}

std::size_t LoopbackService::dictations() const
{
    std::lock_guard lock(mutex_);
    return dictations_.size();
}

} // namespace veskaro::bench
