#include "platform/linux/CurlHttpClient.h"

#include "platform/linux/CurlLibrary.h"
#include "platform/linux/Logging.h"

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace veskaro::platform::linux_impl {

namespace {

using Clock = std::chrono::steady_clock;

struct CurlUrl {
    CURLU* handle = curl().curl_url();
    ~CurlUrl() { curl().curl_url_cleanup(handle); }
    std::optional<std::string> part(CURLUPart which) const
    {
        char* text = nullptr;
        if (curl().curl_url_get(handle, which, &text, 0) != CURLUE_OK)
            return std::nullopt;
        std::string value(text);
        curl().curl_free(text);
        return value;
    }
};

bool isLoopbackHost(std::string host)
{
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    if (host == "localhost" || host == "[::1]")
        return true;
    in_addr address {};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

// Plain http is for tests against this machine only; everything else must be https.
std::optional<HttpErrorKind> checkUrl(const std::string& url)
{
    CurlUrl parsed;
    if (!parsed.handle || curl().curl_url_set(parsed.handle, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return HttpErrorKind::badURL;
    auto scheme = parsed.part(CURLUPART_SCHEME);
    auto host = parsed.part(CURLUPART_HOST);
    if (!scheme || !host || host->empty())
        return HttpErrorKind::badURL;
    if (*scheme == "https")
        return std::nullopt;
    if (*scheme == "http")
        return isLoopbackHost(*host) ? std::nullopt : std::optional(HttpErrorKind::insecureConnectionRefused);
    return HttpErrorKind::unsupportedURL;
}

bool isHeaderText(const std::string& text)
{
    return std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

HttpErrorKind kindOf(CURLcode code, long osErrno)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return HttpErrorKind::timedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpErrorKind::cannotFindHost;
    case CURLE_COULDNT_CONNECT:
        return osErrno == ENETUNREACH || osErrno == ENETDOWN ? HttpErrorKind::notConnectedToInternet
                                                             : HttpErrorKind::cannotConnectToHost;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CERTPROBLEM:
        return HttpErrorKind::secureConnectionFailed;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return HttpErrorKind::serverCertificateUntrusted;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return HttpErrorKind::networkConnectionLost;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL: // also an HTTP/0.9 answer, which is refused
    case CURLE_BAD_CONTENT_ENCODING:
        return HttpErrorKind::badServerResponse;
    case CURLE_URL_MALFORMAT:
        return HttpErrorKind::badURL;
    case CURLE_FILESIZE_EXCEEDED:
        return HttpErrorKind::dataLengthExceedsMaximum;
    default:
        return HttpErrorKind::unknown;
    }
}

// Where a download's body goes: a new file of this user's only in the temporary folder.
struct DownloadFile {
    std::string path;
    int fd = -1;
    std::size_t written = 0;
    bool failed = false;

    ~DownloadFile()
    {
        close();
        remove();
    }
    bool isOpen() const { return !path.empty(); }
    bool create()
    {
        const char* folder = std::getenv("TMPDIR");
        std::string pattern = std::string(folder && *folder == '/' ? folder : "/tmp") + "/veskaro-download.XXXXXX";
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            return false;
        path = pattern;
        return true;
    }
    bool write(const char* data, std::size_t length)
    {
        while (length > 0 && !failed) {
            ssize_t count = ::write(fd, data, length);
            if (count < 0 && errno == EINTR)
                continue;
            failed = count <= 0;
            if (!failed) {
                data += count;
                length -= std::size_t(count);
                written += std::size_t(count);
            }
        }
        return !failed;
    }
    void close()
    {
        if (fd >= 0 && ::close(fd) != 0)
            failed = true;
        fd = -1;
    }
    void remove()
    {
        if (isOpen())
            ::unlink(path.c_str());
        path.clear();
    }
};

struct Transfer;

} // namespace

struct CurlHttpClient::Shared {
    std::mutex mutex;
    // Until libcurl is loaded the worker waits here; from then on in curl_multi_poll on `multi`.
    std::condition_variable woken;
    CURLM* multi = nullptr; // the worker's; published under the mutex
    std::vector<std::shared_ptr<Transfer>> incoming;
    std::vector<std::shared_ptr<Transfer>> cancelled;
    bool stopping = false;

    // Under the mutex, so that the worker cannot drop the multi handle meanwhile.
    void wakeLocked()
    {
        if (multi)
            curl().curl_multi_wakeup(multi);
        else
            woken.notify_all();
    }
};

namespace {

struct Transfer final : HttpTask, std::enable_shared_from_this<Transfer> {
    std::weak_ptr<CurlHttpClient::Shared> shared;
    HttpRequest request;
    DispatchQueue* queue = nullptr;
    HttpCompletion completion;
    std::atomic<bool> finished { false };

    // Touched by the worker thread only.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::vector<std::uint8_t> body;
    HttpHeaders headers;
    Clock::time_point lastActivity;
    curl_off_t bytesMoved = 0;
    curl_off_t bodySize = 0;
    // Once the whole body is sent, with an answer timeout: when the answer must be complete.
    std::optional<Clock::time_point> answerDeadline;
    bool tooLarge = false;
    DownloadFile file;

    ~Transfer() override
    {
        if (easy)
            curl().curl_easy_cleanup(easy);
        if (headerList)
            curl().curl_slist_free_all(headerList);
    }

    void cancel() override
    {
        if (finished.load())
            return;
        auto state = shared.lock();
        if (!state)
            return;
        std::lock_guard lock(state->mutex);
        state->cancelled.push_back(shared_from_this());
        state->wakeLocked();
    }

    void complete(HttpResponse response)
    {
        if (finished.exchange(true))
            return;
        file.close();
        if (!response.error && file.isOpen())
            response.file = std::exchange(file.path, std::string());
        else
            file.remove();
        // What the completion did not move away is removed after it.
        queue->async([done = std::move(completion), answer = std::move(response)]() mutable {
            std::optional<std::string> left = answer.file;
            done(std::move(answer));
            if (left)
                ::unlink(left->c_str());
        });
    }

    static size_t onBody(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<Transfer*>(user);
        size_t length = size * count;
        self->lastActivity = Clock::now();
        std::size_t received = self->file.isOpen() ? self->file.written : self->body.size();
        if (received + length > self->request.maxResponseBytes) {
            self->tooLarge = true;
            return 0;
        }
        if (self->file.isOpen())
            return self->file.write(data, length) ? length : 0;
        self->body.insert(self->body.end(), data, data + length);
        return length;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<Transfer*>(user);
        size_t length = size * count;
        std::string line(data, length);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        // A new status line (after "100 Continue", say) starts the headers afresh.
        if (line.rfind("HTTP/", 0) == 0) {
            self->headers.clear();
            return length;
        }
        auto colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            return length;
        auto value = line.substr(colon + 1);
        auto start = value.find_first_not_of(" \t");
        value = start == std::string::npos ? std::string() : value.substr(start);
        self->headers.emplace_back(line.substr(0, colon), value);
        return length;
    }

    static int onProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent)
    {
        auto* self = static_cast<Transfer*>(user);
        if (received + sent != self->bytesMoved) {
            self->bytesMoved = received + sent;
            self->lastActivity = Clock::now();
        }
        if (!self->answerDeadline && sent >= self->bodySize)
            self->startAnswerDeadline();
        return 0;
    }

    void startAnswerDeadline()
    {
        if (request.answerTimeout)
            answerDeadline = Clock::now() + seconds(*request.answerTimeout);
    }

    // The idle limit always; once the body is out, also the answer's deadline when there is one.
    Clock::time_point expiry() const
    {
        auto idle = lastActivity + seconds(request.timeout);
        return answerDeadline ? std::min(idle, *answerDeadline) : idle;
    }

    static Clock::duration seconds(double value)
    {
        return std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(std::clamp(value, 0.0, 86400.0)));
    }

    // Builds the easy handle; an error when the request cannot be sent as asked.
    std::optional<HttpErrorKind> prepare()
    {
        if (auto refused = checkUrl(request.url))
            return refused;
        bool hasExpect = false;
        for (auto& [name, value] : request.headers) {
            if (name.empty() || name.find(':') != std::string::npos || !isHeaderText(name) || !isHeaderText(value))
                return HttpErrorKind::badURL;
            std::string lowered(name);
            std::transform(
                lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
            hasExpect = hasExpect || lowered == "expect";
            // "Name;" is how curl sends a header with an empty value ("Name:" would remove it).
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            headerList = curl().curl_slist_append(headerList, line.c_str());
        }
        // Waiting for "100 Continue" would cost up to a second before every large upload.
        if (request.body && !hasExpect)
            headerList = curl().curl_slist_append(headerList, "Expect:");

        const auto& c = curl();
        easy = c.curl_easy_init();
        if (!easy)
            return HttpErrorKind::unknown;
        if (request.bodyToFile && !file.create())
            return HttpErrorKind::unknown;
        auto timeoutMs = static_cast<long>(std::clamp(request.timeout, 0.001, 86400.0) * 1000.0);
        c.curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        c.curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        c.curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        c.curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        c.curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        c.curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        c.curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
        c.curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxResponseBytes));
        c.curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
        c.curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        c.curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        c.curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        c.curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        c.curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
        c.curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
        c.curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        // The client keeps no response cache, so both cache policies always reach the server.

        if (request.method == "GET") {
            c.curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else if (request.method == "HEAD") {
            c.curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else {
            if (!isHeaderText(request.method) || request.method.empty())
                return HttpErrorKind::badURL;
            static const char nothing[] = "";
            const char* data = request.body ? reinterpret_cast<const char*>(request.body->data()) : nothing;
            bodySize = request.body ? static_cast<curl_off_t>(request.body->size()) : 0;
            c.curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, bodySize);
            c.curl_easy_setopt(easy, CURLOPT_POSTFIELDS, data);
            if (request.method != "POST")
                c.curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        }
        lastActivity = Clock::now();
        if (bodySize == 0)
            startAnswerDeadline();
        return std::nullopt;
    }

    HttpResponse outcome(CURLcode code)
    {
        HttpResponse response;
        if (code != CURLE_OK || tooLarge || file.failed) {
            long osErrno = 0;
            curl().curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
            // Never the address's query, the headers or the bodies: they may carry the token or the text.
            if (tooLarge)
                qCDebug(logHttp) << "the answer was larger than its limit";
            else if (file.failed)
                qCDebug(logHttp) << "the download could not be written to its file";
            else
                qCDebug(logHttp) << "the request failed: curl code" << int(code) << "system error" << osErrno;
            response.error = makeHttpError(tooLarge ? HttpErrorKind::dataLengthExceedsMaximum : kindOf(code, osErrno));
            return response;
        }
        long status = 0;
        curl().curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int>(status);
        response.headers = std::move(headers);
        if (!file.isOpen())
            response.body = std::move(body);
        return response;
    }
};

class Worker {
public:
    explicit Worker(std::shared_ptr<CurlHttpClient::Shared> shared)
        : shared_(std::move(shared))
    {
    }

    void run()
    {
        // libcurl is loaded when the first request comes, not while the application starts.
        {
            std::unique_lock lock(shared_->mutex);
            shared_->woken.wait(lock, [&] { return shared_->stopping || !shared_->incoming.empty(); });
            if (shared_->stopping)
                return;
        }
        const CurlLibrary* library = loadCurl();
        CURLM* multi = library ? library->curl_multi_init() : nullptr;
        {
            std::lock_guard lock(shared_->mutex);
            shared_->multi = multi;
        }
        if (multi)
            serve(multi);
        else
            refuseAll();
        std::lock_guard lock(shared_->mutex);
        shared_->multi = nullptr;
        for (auto& [easy, transfer] : active_)
            curl().curl_multi_remove_handle(multi, easy);
        active_.clear();
        if (multi)
            curl().curl_multi_cleanup(multi);
    }

private:
    static HttpResponse errorResponse(HttpErrorKind kind)
    {
        HttpResponse response;
        response.error = makeHttpError(kind);
        return response;
    }

    void serve(CURLM* multi)
    {
        const auto& c = curl();
        for (;;) {
            std::vector<std::shared_ptr<Transfer>> incoming, cancelled;
            {
                std::lock_guard lock(shared_->mutex);
                if (shared_->stopping)
                    return;
                incoming.swap(shared_->incoming);
                cancelled.swap(shared_->cancelled);
            }
            for (auto& transfer : incoming)
                start(multi, transfer);
            for (auto& transfer : cancelled)
                if (active_.count(transfer->easy))
                    finish(multi, transfer->easy, errorResponse(HttpErrorKind::cancelled));

            int running = 0;
            c.curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* message = c.curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                CURL* easy = message->easy_handle;
                CURLcode code = message->data.result;
                auto found = active_.find(easy);
                if (found != active_.end())
                    finish(multi, easy, found->second->outcome(code));
            }
            expire(multi);

            // Asleep until a socket, curl's own timer, a deadline of ours or a new request needs us:
            // an idle client never wakes.
            long curlWait = -1;
            c.curl_multi_timeout(multi, &curlWait);
            long wait = curlWait >= 0 ? curlWait : INT_MAX;
            auto now = Clock::now();
            for (auto& [easy, transfer] : active_) {
                auto untilExpiry = std::chrono::ceil<std::chrono::milliseconds>(transfer->expiry() - now).count();
                wait = std::min(wait, std::max(0L, long(untilExpiry)));
            }
            c.curl_multi_poll(multi, nullptr, 0, int(std::min<long>(wait, INT_MAX)), nullptr);
        }
    }

    // Without libcurl every request fails at once.
    void refuseAll()
    {
        for (;;) {
            std::vector<std::shared_ptr<Transfer>> incoming;
            {
                std::unique_lock lock(shared_->mutex);
                shared_->woken.wait(lock, [&] { return shared_->stopping || !shared_->incoming.empty(); });
                if (shared_->stopping)
                    return;
                incoming.swap(shared_->incoming);
            }
            for (auto& transfer : incoming)
                transfer->complete(errorResponse(HttpErrorKind::unknown));
        }
    }

    void start(CURLM* multi, const std::shared_ptr<Transfer>& transfer)
    {
        if (auto refused = transfer->prepare()) {
            transfer->complete(errorResponse(*refused));
            return;
        }
        if (curl().curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) {
            transfer->complete(errorResponse(HttpErrorKind::unknown));
            return;
        }
        active_.emplace(transfer->easy, transfer);
    }

    void finish(CURLM* multi, CURL* easy, HttpResponse response)
    {
        auto found = active_.find(easy);
        if (found == active_.end())
            return;
        auto transfer = found->second;
        active_.erase(found);
        // A transfer removed before its end takes its connection with it: the next request opens
        // a fresh one.
        curl().curl_multi_remove_handle(multi, easy);
        transfer->complete(std::move(response));
    }

    void expire(CURLM* multi)
    {
        auto now = Clock::now();
        std::vector<CURL*> expired;
        for (auto& [easy, transfer] : active_)
            if (transfer->expiry() <= now)
                expired.push_back(easy);
        for (CURL* easy : expired) {
            qCDebug(logHttp) << (active_[easy]->answerDeadline ? "the answer did not complete in time"
                                                               : "the request stood still for too long");
            finish(multi, easy, errorResponse(HttpErrorKind::timedOut));
        }
    }

    std::shared_ptr<CurlHttpClient::Shared> shared_;
    std::map<CURL*, std::shared_ptr<Transfer>> active_;
};

} // namespace

CurlHttpClient::CurlHttpClient()
{
    shared_ = std::make_shared<Shared>();
    callbackQueue_ = dispatcher().makeSerialQueue("jp.veskaro-ai.voice.http");
    worker_ = std::thread([shared = shared_] { Worker(shared).run(); });
    pthread_setname_np(worker_.native_handle(), "http");
}

CurlHttpClient::~CurlHttpClient()
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        shared_->incoming.clear();
        shared_->cancelled.clear();
        shared_->wakeLocked();
    }
    worker_.join();
}

std::shared_ptr<HttpTask> CurlHttpClient::send(HttpRequest request, DispatchQueue& queue, HttpCompletion completion)
{
    // No timeout means the usual one, as on other platforms.
    if (!(request.timeout > 0))
        request.timeout = 60;
    auto transfer = std::make_shared<Transfer>();
    transfer->shared = shared_;
    transfer->request = std::move(request);
    transfer->queue = &queue;
    transfer->completion = std::move(completion);
    std::lock_guard lock(shared_->mutex);
    shared_->incoming.push_back(transfer);
    shared_->wakeLocked();
    return transfer;
}

DispatchQueue& CurlHttpClient::callbackQueue() { return *callbackQueue_; }

} // namespace veskaro::platform::linux_impl
