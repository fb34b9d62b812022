#pragma once

#include "platform/Dispatch.h"
#include "platform/Installed.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veskaro::platform {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

enum class CachePolicy {
    protocolDefault,
    // Never answer from stored data; always ask the server.
    reloadIgnoringLocalCacheData,
};

struct HttpRequest {
    std::string method = "GET";
    // Only https, or http to a loopback host (127.0.0.0/8, ::1, localhost).
    std::string url;
    HttpHeaders headers;
    // Shared so that a retry sends the very same bytes without copying them.
    std::shared_ptr<const std::vector<std::uint8_t>> body;
    // Longest time the exchange may stay idle (nothing sent, nothing received), not the total time:
    // a large upload on a slow line runs as long as bytes keep moving. Zero or less means 60 s.
    double timeout = 60;
    // Once the whole body is sent, the longest time the complete answer may take, however it trickles
    // in; none: only the idle limit. For short answers (a download may rightly take long).
    std::optional<double> answerTimeout;
    CachePolicy cachePolicy = CachePolicy::protocolDefault;
    // An answer whose body would be larger fails with dataLengthExceedsMaximum; the transfer stops there.
    std::size_t maxResponseBytes = 16u << 20;
    // The body goes to a file (HttpResponse::file) instead of memory; see HttpClient::download.
    bool bodyToFile = false;
};

// The platform's URL error codes, so that diagnostics read the same on every platform.
enum class HttpErrorKind {
    unknown = -1,
    cancelled = -999,
    badURL = -1000,
    timedOut = -1001,
    unsupportedURL = -1002,
    cannotFindHost = -1003,
    cannotConnectToHost = -1004,
    networkConnectionLost = -1005,
    dnsLookupFailed = -1006,
    notConnectedToInternet = -1009,
    badServerResponse = -1011,
    insecureConnectionRefused = -1022,
    dataLengthExceedsMaximum = -1103,
    secureConnectionFailed = -1200,
    serverCertificateUntrusted = -1202,
};

struct HttpError {
    HttpErrorKind kind = HttpErrorKind::unknown;
    // A sentence for the user, in Japanese like every text of the application.
    std::string description;

    int code() const { return static_cast<int>(kind); }
};

// The description every implementation gives for a kind of error.
std::string describe(HttpErrorKind kind);
inline HttpError makeHttpError(HttpErrorKind kind) { return HttpError { kind, describe(kind) }; }

// One finished exchange. Either `error` is set (and nothing else is), or the server answered:
// `status` is its HTTP status and `body` holds what it sent, possibly nothing. A redirect is an
// answer like any other; it is never followed.
struct HttpResponse {
    std::optional<HttpError> error;
    int status = 0;
    HttpHeaders headers;
    std::optional<std::vector<std::uint8_t>> body;
    // A download's body: a file of this user's only. The client removes it once the completion has
    // returned, so a completion that keeps it moves it elsewhere.
    std::optional<std::string> file;

    // The first header of that name, compared without regard to case.
    std::optional<std::string> header(const std::string& name) const;
};

using HttpCompletion = std::function<void(HttpResponse)>;

// A request in flight. cancel() makes it complete with `cancelled`, unless it has completed already.
class HttpTask {
public:
    virtual ~HttpTask() = default;
    virtual void cancel() = 0;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Starts the exchange and returns at once. The completion runs exactly once, on `queue`, which
    // must outlive the request; never inside this call. Failures (bad or insecure URL included)
    // arrive there as errors.
    virtual std::shared_ptr<HttpTask> send(HttpRequest request, DispatchQueue& queue, HttpCompletion completion) = 0;
    // The client's own serial queue for answers, for callers that have no queue of their own.
    virtual DispatchQueue& callbackQueue() = 0;

    // As send(), with the body written to a file as it arrives (memory stays flat whatever its size);
    // maxResponseBytes stops a body that runs past the size the caller expects.
    std::shared_ptr<HttpTask> download(HttpRequest request, DispatchQueue& queue, HttpCompletion completion)
    {
        request.bodyToFile = true;
        return send(std::move(request), queue, std::move(completion));
    }
};

inline HttpClient& httpClient() { return Installed<HttpClient>::get(); }

} // namespace veskaro::platform
