#include "support/SmallFileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace veskaro::test {

namespace {

bool writeFile(const char* path, const std::string& content)
{
    std::ofstream out(path);
    out << content;
    return bool(out.flush());
}

// Mounts made from here on are seen by this process only. Root needs a mount namespace; anyone else
// first a user namespace in which they are root.
std::string enterPrivateMounts()
{
    static const std::string problem = [] {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        int flags = CLONE_NEWNS | (uid == 0 ? 0 : CLONE_NEWUSER);
        if (::unshare(flags) != 0)
            return std::string("no mount namespace of our own: ") + std::strerror(errno);
        if (uid != 0
            && !(writeFile("/proc/self/setgroups", "deny")
                && writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
                && writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")))
            return std::string("no user namespace mapping");
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("mounts stay shared: ") + std::strerror(errno);
        return std::string();
    }();
    return problem;
}

std::string options(std::size_t bytes) { return "size=" + std::to_string(bytes) + ",mode=0700"; }

} // namespace

SmallFileSystem::SmallFileSystem(const std::filesystem::path& folder, std::size_t bytes)
    : folder_(folder)
    , filler_(folder / ".filler")
    , bytes_(bytes)
{
    problem_ = enterPrivateMounts();
    if (!problem_.empty())
        return;
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options(bytes_).c_str()) != 0) {
        problem_ = std::string("tmpfs not mounted: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

SmallFileSystem::~SmallFileSystem()
{
    if (mounted_)
        ::umount2(folder_.c_str(), MNT_DETACH);
}

void SmallFileSystem::fill()
{
    int fd = ::open(filler_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    char block[4096] = {};
    while (::write(fd, block, sizeof block) > 0) { }
    // The last partial block, byte by byte, so that not even a small file fits.
    while (::write(fd, block, 1) > 0) { }
    ::close(fd);
}

void SmallFileSystem::empty() { ::unlink(filler_.c_str()); }

bool SmallFileSystem::setReadOnly(bool readOnly)
{
    unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
    return ::mount("tmpfs", folder_.c_str(), "tmpfs", flags, options(bytes_).c_str()) == 0;
}

} // namespace veskaro::test
