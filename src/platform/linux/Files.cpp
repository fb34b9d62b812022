#include "platform/linux/Files.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veskaro::platform::linux_impl {

FileDescriptor::~FileDescriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool FileDescriptor::close()
{
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
}

std::filesystem::path configHome()
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home) / ".config";
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir)
        return std::filesystem::path(user->pw_dir) / ".config";
    return "/tmp";
}

ReadStatus readWholeFile(const std::filesystem::path& path, std::string& content, std::size_t sizeLimit)
{
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return errno == ENOENT ? ReadStatus::missing : ReadStatus::failed;
    struct stat info { };
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || std::uint64_t(info.st_size) > sizeLimit)
        return ReadStatus::failed;
    const std::size_t start = content.size();
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0)
            return ReadStatus::read;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ReadStatus::failed;
        }
        content.append(buffer, static_cast<std::size_t>(n));
        // The file may grow while it is read.
        if (content.size() - start > sizeLimit)
            return ReadStatus::failed;
    }
}

bool writeAll(int fd, const std::string& content)
{
    std::size_t written = 0;
    while (written < content.size()) {
        ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

void syncFolder(const std::filesystem::path& folder)
{
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

int writeFileAtomically(const std::filesystem::path& file, const std::string& content, mode_t mode)
{
    const auto folder = file.parent_path();
    std::error_code error;
    if (!std::filesystem::exists(folder, error)) {
        // Made one level at a time, so that every new level is private from the start.
        std::filesystem::path made;
        for (const auto& part : folder) {
            made /= part;
            if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
                return errno;
        }
    }
    std::string temporary = file.string() + ".tmp-XXXXXX";
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return errno;
    int failure = ::fchmod(fd.get(), mode) == 0 ? 0 : errno;
    if (!failure && !writeAll(fd.get(), content))
        failure = errno ? errno : EIO;
    if (!failure && ::fsync(fd.get()) != 0)
        failure = errno;
    if (!fd.close() && !failure)
        failure = errno;
    if (!failure && ::rename(temporary.c_str(), file.c_str()) != 0)
        failure = errno;
    if (failure) {
        ::unlink(temporary.c_str());
        return failure;
    }
    syncFolder(folder);
    return 0;
}

} // namespace veskaro::platform::linux_impl
