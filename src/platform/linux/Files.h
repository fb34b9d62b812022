#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace veskaro::platform::linux_impl {

// An open file descriptor, closed when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : fd_(fd)
    {
    }
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now; false when the close reported an error (a write that did not reach the disk).
    bool close();

private:
    int fd_;
};

// The user's configuration folder: $XDG_CONFIG_HOME, or ~/.config when that is unset or relative.
std::filesystem::path configHome();

enum class ReadStatus { read, missing, failed };
// Appends the whole file to `content`.
ReadStatus readWholeFile(const std::filesystem::path& path, std::string& content);

// Replaces the file with `content` so that a reader sees the old file or the new one, never a part:
// a temporary file in the same folder with `mode`, fsync, rename, and fsync of the folder. Missing
// folders are made, private (0700). Answers 0, or the errno of the step that failed; on failure the
// old file is untouched and no temporary file is left.
int writeFileAtomically(const std::filesystem::path& file, const std::string& content, mode_t mode);

} // namespace veskaro::platform::linux_impl
