#pragma once

#include "platform/HttpClient.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

namespace veskaro::test {

// Stands between the system and a real HTTP client: records each request as it was asked for, and
// can shorten every timeout so that a test of a time-out does not wait a minute.
class HttpClientProbe final : public platform::HttpClient {
public:
    explicit HttpClientProbe(platform::HttpClient& inner)
        : inner_(inner)
    {
    }

    struct Sent {
        platform::HttpRequest request;
        double uptime; // on the installed dispatcher's clock
    };

    std::shared_ptr<platform::HttpTask> send(
        platform::HttpRequest request, platform::DispatchQueue& queue, platform::HttpCompletion completion) override;
    platform::DispatchQueue& callbackQueue() override { return inner_.callbackQueue(); }

    std::vector<Sent> sent() const;
    std::vector<Sent> sent(const std::string& urlSuffix) const;
    // Requests whose completion has run.
    std::size_t completed() const { return completed_->load(); }
    std::optional<double> timeoutCap;

private:
    platform::HttpClient& inner_;
    mutable std::mutex mutex_;
    std::vector<Sent> sent_;
    std::shared_ptr<std::atomic<std::size_t>> completed_ = std::make_shared<std::atomic<std::size_t>>(0);
};

} // namespace veskaro::test
