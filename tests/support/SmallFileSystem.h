#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace veskaro::test {

// A tmpfs of a few kilobytes over a folder, in a mount namespace of this process alone: a disk that
// fills up or a folder that turns read-only, whoever runs the test (root included, whom file modes do
// not stop). Needs the process to be single-threaded when the first one is made; when the namespace
// cannot be had, problem() says why and nothing is mounted.
class SmallFileSystem {
public:
    SmallFileSystem(const std::filesystem::path& folder, std::size_t bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    const std::string& problem() const { return problem_; }
    // Takes the space that is left with one file; empty() gives it back.
    void fill();
    void empty();
    bool setReadOnly(bool readOnly);

private:
    std::filesystem::path folder_;
    std::filesystem::path filler_;
    std::string problem_;
    bool mounted_ = false;
    std::size_t bytes_;
};

} // namespace veskaro::test
