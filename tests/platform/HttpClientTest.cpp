#include "platform/linux/CurlHttpClient.h"
#include "support/LoopbackPort.h"
#include "support/VirtualDispatcher.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

using namespace veskaro;
using platform::HttpErrorKind;
using platform::HttpRequest;
using platform::HttpResponse;

namespace {

// A plain HTTP server on 127.0.0.1 for the tests of the client itself.
class LoopbackServer {
public:
    LoopbackServer()
    {
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~LoopbackServer()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        released.notify_all();
        server.stop();
        thread.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    // Holds a request until the server stops.
    void stall()
    {
        std::unique_lock lock(mutex);
        released.wait_for(lock, std::chrono::seconds(30), [this] { return stopping; });
    }

    httplib::Server server;
    int port = 0;
    std::atomic<int> requests { 0 };
    std::vector<int> remotePorts;
    std::mutex mutex;

private:
    std::condition_variable released;
    bool stopping = false;
    std::thread thread;
};

// One connection on 127.0.0.1, handled by `serve` on a thread of its own.
class RawServer {
public:
    explicit RawServer(std::function<void(int connection)> serve, int receiveBuffer = 0)
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0)
            setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 1);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        thread_ = std::thread([this, serve = std::move(serve)] {
            int connection = accept(listener_, nullptr, nullptr);
            serve(connection);
            close(connection);
        });
    }
    ~RawServer()
    {
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

    int port = 0;

private:
    int listener_ = -1;
    std::thread thread_;
};

std::vector<std::uint8_t> bytesOf(const std::string& text) { return { text.begin(), text.end() }; }

class HttpClientTest : public ::testing::Test {
protected:
    HttpClientTest()
    {
        server.server.Get("/echo", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard lock(server.mutex);
                server.remotePorts.push_back(request.remote_port);
            }
            ++server.requests;
            response.set_header("X-Answer", "yes");
            response.set_content(
                "method=" + request.method + " token=" + request.get_header_value("X-Token"), "text/plain");
        });
        server.server.Post("/echo", [this](const httplib::Request& request, httplib::Response& response) {
            ++server.requests;
            response.status = 201;
            response.set_content(request.body, "application/octet-stream");
        });
        server.server.Get("/stall", [this](const httplib::Request&, httplib::Response&) {
            ++server.requests;
            server.stall();
        });
    }

    HttpResponse exchange(HttpRequest request)
    {
        std::optional<HttpResponse> answer;
        int calls = 0;
        bool onMain = false;
        client.send(std::move(request), loop.main(), [&](HttpResponse response) {
            ++calls;
            onMain = loop.main().isCurrent();
            answer = std::move(response);
        });
        EXPECT_TRUE(loop.waitUntil([&] { return answer.has_value(); }, 20));
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(onMain) << "the answer must arrive on the caller's queue";
        return answer.value_or(HttpResponse {});
    }

    static HttpRequest get(std::string url)
    {
        HttpRequest request;
        request.url = std::move(url);
        return request;
    }

    LoopbackServer server;
    test::VirtualDispatcher loop;
    test::ScopedInstall<platform::Dispatcher> installed { loop };
    platform::linux_impl::CurlHttpClient client;
};

TEST_F(HttpClientTest, AnswersWithStatusHeadersAndBodyAndKeepsTheConnectionForTheNextRequest)
{
    auto request = get(server.url("/echo"));
    request.headers = { { "X-Token", "abc" } };
    auto first = exchange(request);
    ASSERT_FALSE(first.error);
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.header("x-answer"), "yes");
    EXPECT_EQ(first.body, bytesOf("method=GET token=abc"));

    auto second = exchange(get(server.url("/echo")));
    EXPECT_EQ(second.status, 200);
    std::lock_guard lock(server.mutex);
    ASSERT_EQ(server.remotePorts.size(), 2u);
    EXPECT_EQ(server.remotePorts[0], server.remotePorts[1]) << "the second request must reuse the connection";
}

TEST_F(HttpClientTest, PostsTheBodyAsGiven)
{
    HttpRequest request = get(server.url("/echo"));
    request.method = "POST";
    std::vector<std::uint8_t> payload(3u << 20);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>(i * 7);
    request.body = std::make_shared<const std::vector<std::uint8_t>>(payload);
    request.headers = { { "content-type", "application/octet-stream" } };
    auto answer = exchange(request);
    ASSERT_FALSE(answer.error) << answer.error->description;
    EXPECT_EQ(answer.status, 201);
    EXPECT_EQ(answer.body, payload);
}

TEST_F(HttpClientTest, TheTimeoutLimitsIdleTimeNotTheWholeExchange)
{
    // Ten pieces 120 ms apart: the answer takes over a second, but never idles for 0.5 s.
    server.server.Get("/trickle", [](const httplib::Request&, httplib::Response& response) {
        auto sent = std::make_shared<int>(0);
        response.set_chunked_content_provider("text/plain", [sent](size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
            if ((*sent)++ == 10) {
                sink.done();
                return true;
            }
            return sink.write("0123456789", 10);
        });
    });
    auto trickle = get(server.url("/trickle"));
    trickle.timeout = 0.5;
    auto slow = exchange(trickle);
    ASSERT_FALSE(slow.error) << slow.error->description;
    EXPECT_EQ(slow.body->size(), 100u);

    auto stalled = get(server.url("/stall"));
    stalled.timeout = 0.3;
    auto idle = exchange(stalled);
    ASSERT_TRUE(idle.error);
    EXPECT_EQ(idle.error->kind, HttpErrorKind::timedOut);
    EXPECT_EQ(idle.error->code(), -1001);
}

// A deadline for the answer does not cut a large upload on a slow line: while the body goes out, the
// timeout stays an idle limit.
TEST_F(HttpClientTest, AnUploadMayOutlastTheTimeoutWhileItMoves)
{
    constexpr std::size_t bodySize = 40u << 20;
    RawServer slowReader(
        [](int connection) {
            std::vector<char> chunk(64 * 1024);
            std::size_t received = 0;
            std::string head;
            while (head.find("\r\n\r\n") == std::string::npos) {
                auto got = read(connection, chunk.data(), 1);
                if (got <= 0)
                    return;
                head.push_back(chunk[0]);
            }
            // About 20 MB a second: two seconds for the body.
            while (received < bodySize) {
                auto got = read(connection, chunk.data(), chunk.size());
                if (got <= 0)
                    return;
                received += std::size_t(got);
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
            const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
            [[maybe_unused]] auto sent = write(connection, reply, sizeof reply - 1);
        },
        64 * 1024);
    HttpRequest upload = get(slowReader.url());
    upload.method = "POST";
    upload.body = std::make_shared<const std::vector<std::uint8_t>>(bodySize, std::uint8_t('x'));
    upload.timeout = 1;
    // Room for the server to read what the kernel buffered once the client is done sending.
    upload.answerTimeout = 5;
    auto started = std::chrono::steady_clock::now();
    auto answer = exchange(upload);
    ASSERT_FALSE(answer.error) << answer.error->description;
    EXPECT_EQ(answer.body, bytesOf("ok"));
    EXPECT_GT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1000));
}

// With an answer timeout, once the request is out the whole answer must come within it, however it
// trickles (one byte at a time would keep a dictation waiting for days). The next request still goes
// through.
TEST_F(HttpClientTest, AnAnswerTimeoutEndsAnAnswerThatTrickles)
{
    server.server.Get("/trickle", [](const httplib::Request&, httplib::Response& response) {
        auto sent = std::make_shared<int>(0);
        response.set_chunked_content_provider("text/plain", [sent](size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if ((*sent)++ == 100) {
                sink.done();
                return true;
            }
            return sink.write("x", 1);
        });
    });
    auto trickle = get(server.url("/trickle"));
    trickle.timeout = 0.5;
    trickle.answerTimeout = 0.5;
    auto started = std::chrono::steady_clock::now();
    auto slow = exchange(trickle);
    ASSERT_TRUE(slow.error);
    EXPECT_EQ(slow.error->kind, HttpErrorKind::timedOut);
    EXPECT_EQ(slow.error->code(), -1001);
    // Five seconds of trickling, cut at the timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(3000));

    auto next = exchange(get(server.url("/echo")));
    ASSERT_FALSE(next.error) << next.error->description;
    EXPECT_EQ(next.status, 200);
}

TEST_F(HttpClientTest, NeverFollowsARedirect)
{
    server.server.Get("/moved", [this](const httplib::Request&, httplib::Response& response) {
        ++server.requests;
        response.set_redirect(server.url("/echo"), 302);
    });
    auto answer = exchange(get(server.url("/moved")));
    ASSERT_FALSE(answer.error);
    EXPECT_EQ(answer.status, 302);
    EXPECT_EQ(server.requests.load(), 1);
}

TEST_F(HttpClientTest, StopsAnAnswerLargerThanTheCapWhetherAnnouncedOrNot)
{
    server.server.Get("/announced", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(200000, 'x'), "text/plain");
    });
    server.server.Get("/chunked", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
            if (offset >= 200000) {
                sink.done();
                return true;
            }
            std::string piece(10000, 'y');
            return sink.write(piece.data(), piece.size());
        });
    });
    for (auto path : { "/announced", "/chunked" }) {
        auto request = get(server.url(path));
        request.maxResponseBytes = 100000;
        auto answer = exchange(request);
        ASSERT_TRUE(answer.error) << path;
        EXPECT_EQ(answer.error->kind, HttpErrorKind::dataLengthExceedsMaximum) << path;
        EXPECT_FALSE(answer.body) << path;
    }
    auto fits = get(server.url("/announced"));
    fits.maxResponseBytes = 200000;
    EXPECT_EQ(exchange(fits).body->size(), 200000u);
}

TEST_F(HttpClientTest, DownloadsTheBodyToAFileThatGoesAwayAfterTheCompletion)
{
    char folder[] = "/tmp/veskaro-download-test.XXXXXX";
    ASSERT_TRUE(::mkdtemp(folder));
    ::setenv("TMPDIR", folder, 1);
    std::string content(3u << 20, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 + (i >> 10));
    server.server.Get("/image.dmg", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(content, "application/octet-stream");
    });
    auto download = [&](std::size_t cap) {
        auto request = get(server.url("/image.dmg"));
        request.maxResponseBytes = cap;
        std::optional<HttpResponse> answer;
        std::string received;
        client.download(request, loop.main(), [&](HttpResponse response) {
            if (response.file) {
                std::ifstream in(*response.file, std::ios::binary);
                received.assign(std::istreambuf_iterator<char>(in), {});
                struct stat info { };
                ::stat(response.file->c_str(), &info);
                EXPECT_EQ(info.st_mode & 0777, 0600u) << "the download is this user's only";
            }
            answer = std::move(response);
        });
        EXPECT_TRUE(loop.waitUntil([&] { return answer.has_value(); }, 20));
        return std::pair { answer.value_or(HttpResponse {}), received };
    };

    auto [whole, received] = download(content.size());
    ASSERT_FALSE(whole.error);
    EXPECT_EQ(whole.status, 200);
    EXPECT_FALSE(whole.body) << "the body is in the file, not in memory";
    EXPECT_EQ(received, content);
    EXPECT_FALSE(std::filesystem::exists(whole.file.value_or("/"))) << "removed once the completion returned";

    auto [tooLarge, partial] = download(content.size() - 1);
    ASSERT_TRUE(tooLarge.error);
    EXPECT_EQ(tooLarge.error->kind, HttpErrorKind::dataLengthExceedsMaximum);
    EXPECT_FALSE(tooLarge.file);
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "no partial download is left behind";
    ::unsetenv("TMPDIR");
    std::filesystem::remove_all(folder);
}

TEST_F(HttpClientTest, RefusesRequestsThatCannotBeSentSafelyWithoutSendingThem)
{
    struct Case {
        std::string url;
        platform::HttpHeaders headers;
        HttpErrorKind kind;
    };
    std::string port = std::to_string(server.port);
    std::vector<Case> cases {
        { "http://example.com/api", {}, HttpErrorKind::insecureConnectionRefused },
        { "http://10.0.0.1:" + port + "/echo", {}, HttpErrorKind::insecureConnectionRefused },
        { "ftp://127.0.0.1:" + port + "/echo", {}, HttpErrorKind::unsupportedURL },
        { "not a url", {}, HttpErrorKind::badURL },
        { server.url("/echo"), { { "X-Token", "a\r\nX-Injected: 1" } }, HttpErrorKind::badURL },
        { server.url("/echo"), { { "Bad:Name", "1" } }, HttpErrorKind::badURL },
    };
    for (auto& c : cases) {
        auto request = get(c.url);
        request.headers = c.headers;
        auto answer = exchange(request);
        ASSERT_TRUE(answer.error) << c.url;
        EXPECT_EQ(answer.error->kind, c.kind) << c.url;
    }
    EXPECT_EQ(server.requests.load(), 0);

    auto local = exchange(get("http://localhost:" + port + "/echo"));
    EXPECT_FALSE(local.error) << "plain http to loopback is allowed";
}

TEST_F(HttpClientTest, MapsTransportFailuresToTheirKinds)
{
    auto refused = exchange(get("http://127.0.0.1:" + std::to_string(test::unusedLoopbackPort()) + "/"));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->kind, HttpErrorKind::cannotConnectToHost);
    EXPECT_FALSE(refused.error->description.empty());

    // A TLS handshake with a server that speaks plain HTTP.
    auto handshake = exchange(get("https://127.0.0.1:" + std::to_string(server.port) + "/echo"));
    ASSERT_TRUE(handshake.error);
    EXPECT_EQ(handshake.error->kind, HttpErrorKind::secureConnectionFailed);

    server.server.Get("/cut", [](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(1000, "text/plain", [](size_t, size_t, httplib::DataSink&) { return false; });
    });
    auto cut = exchange(get(server.url("/cut")));
    ASSERT_TRUE(cut.error);
    EXPECT_EQ(cut.error->kind, HttpErrorKind::networkConnectionLost);

    // Something that answers, but not in HTTP.
    RawServer garbage([](int connection) {
        char buffer[4096];
        [[maybe_unused]] auto got = read(connection, buffer, sizeof buffer);
        const char reply[] = "SSH-2.0-OpenSSH\r\n\r\n";
        [[maybe_unused]] auto sent = write(connection, reply, sizeof reply - 1);
    });
    auto weird = exchange(get(garbage.url()));
    ASSERT_TRUE(weird.error);
    EXPECT_EQ(weird.error->kind, HttpErrorKind::badServerResponse);
}

TEST_F(HttpClientTest, ACancelledRequestCompletesOnceWithCancelled)
{
    int calls = 0;
    std::optional<HttpResponse> answer;
    auto task = client.send(get(server.url("/stall")), loop.main(), [&](HttpResponse response) {
        ++calls;
        answer = std::move(response);
    });
    ASSERT_TRUE(loop.waitUntil([&] { return server.requests.load() == 1; }, 10));
    task->cancel();
    ASSERT_TRUE(loop.waitUntil([&] { return answer.has_value(); }, 10));
    ASSERT_TRUE(answer->error);
    EXPECT_EQ(answer->error->kind, HttpErrorKind::cancelled);
    task->cancel();
    loop.waitUntil([] { return false; }, 0.2);
    EXPECT_EQ(calls, 1);
}

} // namespace
