#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace veskaro::test {

// The update side of the service on 127.0.0.1: the manifest at "/update/mac/latest.json" (204 until
// one is published) and image files streamed from disk under "/files/".
class TestUpdateService {
public:
    TestUpdateService();
    ~TestUpdateService();

    std::string baseUrl() const;
    // A manifest answer: status and body.
    void publish(int status, std::string body);
    // A manifest for the file served as `name`, with its real size and digest unless given.
    void publishImage(
        const std::string& version, const std::string& name, const std::string& file, const std::string& notes = "");
    std::string manifestFor(const std::string& version, const std::string& url, const std::string& sha256,
        long long size, const std::string& notes = "") const;
    // Serves the file's bytes at "/files/<name>".
    void serve(const std::string& name, const std::string& file);

    struct Request {
        std::string path;
        std::string userAgent;
    };
    std::vector<Request> received() const;
    std::size_t manifestRequests() const;

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    int status_ = 204;
    std::string body_;
    std::map<std::string, std::string> files_;
    std::vector<Request> received_;
};

} // namespace veskaro::test
