#pragma once

#include "platform/HttpClient.h"

#include <memory>
#include <thread>

namespace veskaro::platform::linux_impl {

// The HTTP client on libcurl: one worker thread drives one multi handle, so that connections stay
// open between requests to the same host (a warm-up really warms up the next request). TLS with the
// system's certificates; no redirects, no cookies, no cache. Answers are posted to the caller's queue.
// Destroying the client drops the requests still in flight without calling their completions.
class CurlHttpClient final : public HttpClient {
public:
    CurlHttpClient();
    ~CurlHttpClient() override;

    std::shared_ptr<HttpTask> send(HttpRequest request, DispatchQueue& queue, HttpCompletion completion) override;
    DispatchQueue& callbackQueue() override;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<DispatchQueue> callbackQueue_;
    std::thread worker_;
};

} // namespace veskaro::platform::linux_impl
