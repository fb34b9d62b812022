#include "TestUpdateService.h"

#include "update/UpdateCheck.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace veskaro::test {

TestUpdateService::TestUpdateService()
    : server_(std::make_unique<httplib::Server>())
{
    server_->Get("/update/mac/latest.json", [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex_);
        received_.push_back({ request.path, request.get_header_value("User-Agent") });
        response.status = status_;
        if (status_ != 204)
            response.set_content(body_, "application/json");
    });
    server_->Get("/files/(.*)", [this](const httplib::Request& request, httplib::Response& response) {
        std::string file;
        {
            std::lock_guard lock(mutex_);
            received_.push_back({ request.path, request.get_header_value("User-Agent") });
            auto found = files_.find(request.matches[1]);
            if (found == files_.end()) {
                response.status = 404;
                return;
            }
            file = found->second;
        }
        auto size = std::filesystem::file_size(file);
        auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
        response.set_content_provider(
            size, "application/octet-stream", [in](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                std::vector<char> buffer(std::min<std::size_t>(length, 1 << 20));
                in->seekg(static_cast<std::streamoff>(offset));
                in->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                return sink.write(buffer.data(), static_cast<std::size_t>(in->gcount()));
            });
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
}

TestUpdateService::~TestUpdateService()
{
    server_->stop();
    thread_.join();
}

std::string TestUpdateService::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void TestUpdateService::publish(int status, std::string body)
{
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
}

std::string TestUpdateService::manifestFor(const std::string& version, const std::string& url,
    const std::string& sha256, long long size, const std::string& notes) const
{
    nlohmann::json manifest { { "version", version }, { "url", url }, { "sha256", sha256 }, { "size", size } };
    if (!notes.empty())
        manifest["notes"] = notes;
    return manifest.dump();
}

void TestUpdateService::publishImage(
    const std::string& version, const std::string& name, const std::string& file, const std::string& notes)
{
    serve(name, file);
    publish(200,
        manifestFor(version, baseUrl() + "/files/" + name, UpdateCheck::sha256Hex(file),
            static_cast<long long>(std::filesystem::file_size(file)), notes));
}

void TestUpdateService::serve(const std::string& name, const std::string& file)
{
    std::lock_guard lock(mutex_);
    files_[name] = file;
}

std::vector<TestUpdateService::Request> TestUpdateService::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

std::size_t TestUpdateService::manifestRequests() const
{
    std::lock_guard lock(mutex_);
    return std::count_if(received_.begin(), received_.end(),
        [](const Request& request) { return request.path == "/update/mac/latest.json"; });
}

} // namespace veskaro::test
