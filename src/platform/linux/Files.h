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
// Appends the whole file to `content`. Only a regular file of at most `sizeLimit` bytes is read: a FIFO
// or a device in its place (or a link to one) would block or never end, so the open does not wait and
// anything else counts as failed.
ReadStatus readWholeFile(const std::filesystem::path& path, std::string& content, std::size_t sizeLimit);

// Writes all of `content`; false when the file took less.
bool writeAll(int fd, const std::string& content);
// Makes a rename in the folder durable.
void syncFolder(const std::filesystem::path& folder);

// Replaces the file with `content` so that a reader sees the old file or the new one, never a part:
// a temporary file in the same folder with `mode`, fsync, rename, and fsync of the folder. Missing
// folders are made, private (0700). Answers 0, or the errno of the step that failed; on failure the
// old file is untouched and no temporary file is left.
int writeFileAtomically(const std::filesystem::path& file, const std::string& content, mode_t mode);

} // namespace veskaro::platform::linux_impl
