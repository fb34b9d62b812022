#include "support/HttpClientProbe.h"

#include "support/VirtualDispatcher.h"

#include <algorithm>

namespace veskaro::test {

std::shared_ptr<platform::HttpTask> HttpClientProbe::send(
    platform::HttpRequest request, platform::DispatchQueue& queue, platform::HttpCompletion completion)
{
    {
        std::lock_guard lock(mutex_);
        sent_.push_back({ request, platform::uptime() });
    }
    if (timeoutCap)
        request.timeout = std::min(request.timeout, *timeoutCap);
    // The exchange takes real time only: a virtual clock waits for it rather than running ahead.
    auto* clock = dynamic_cast<VirtualDispatcher*>(&platform::dispatcher());
    if (clock)
        clock->beginRealWork();
    return inner_.send(std::move(request), queue,
        [completed = completed_, clock, completion = std::move(completion)](platform::HttpResponse response) {
            completion(std::move(response));
            ++*completed;
            if (clock)
                clock->endRealWork();
        });
}

std::vector<HttpClientProbe::Sent> HttpClientProbe::sent() const
{
    std::lock_guard lock(mutex_);
    return sent_;
}

std::vector<HttpClientProbe::Sent> HttpClientProbe::sent(const std::string& urlSuffix) const
{
    std::vector<Sent> matching;
    for (auto& entry : sent()) {
        auto& url = entry.request.url;
        if (url.size() >= urlSuffix.size()
            && url.compare(url.size() - urlSuffix.size(), urlSuffix.size(), urlSuffix) == 0)
            matching.push_back(entry);
    }
    return matching;
}

} // namespace veskaro::test
