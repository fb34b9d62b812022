#include "platform/linux/PosixFileManager.h"

#include "platform/linux/Logging.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace veskaro::platform::linux_impl {

namespace fs = std::filesystem;

bool PosixFileManager::isWritableFolder(const std::string& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

bool PosixFileManager::copyTree(const std::string& from, const std::string& to)
{
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(from, error)) || fs::exists(fs::symlink_status(to, error)))
        return false;
    // Folders take their source's mode, files keep theirs, links stay links.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error)
        qCDebug(logUpdate) << "copy of" << from.c_str() << "failed:" << error.message().c_str();
    return !error;
}

std::optional<int> PosixFileManager::writeAtomically(const std::string& path, const std::string& content)
{
    std::string temporary = path + ".XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    const char* data = content.data();
    std::size_t left = content.size();
    int failure = 0;
    while (left > 0 && !failure) {
        ssize_t count = ::write(fd, data, left);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            failure = count < 0 ? errno : EIO;
        else {
            data += count;
            left -= std::size_t(count);
        }
    }
    if (!failure && ::fsync(fd) != 0)
        failure = errno;
    if (::close(fd) != 0 && !failure)
        failure = errno;
    if (!failure && ::rename(temporary.c_str(), path.c_str()) != 0)
        failure = errno;
    if (failure) {
        ::unlink(temporary.c_str());
        return failure;
    }
    return std::nullopt;
}

std::string PosixFileManager::temporaryDirectory()
{
    const char* configured = std::getenv("TMPDIR");
    std::error_code error;
    if (configured && *configured == '/' && fs::is_directory(configured, error))
        return configured;
    return "/tmp";
}

} // namespace veskaro::platform::linux_impl
