#include "platform/linux/ArchiveDiskImages.h"

#include "platform/linux/CHandle.h"
#include "platform/linux/Logging.h"
#include "platform/linux/RuntimeLibrary.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace veskaro::platform::linux_impl {

namespace {

constexpr std::string_view bundleName = "VESKARO Voice.app";

// The libarchive functions the update images are read with.
#define VESKARO_ARCHIVE_FUNCTIONS(F)                                                                                   \
    F(archive_entry_filetype)                                                                                          \
    F(archive_entry_hardlink)                                                                                          \
    F(archive_entry_pathname)                                                                                          \
    F(archive_entry_perm)                                                                                              \
    F(archive_entry_size)                                                                                              \
    F(archive_entry_size_is_set)                                                                                       \
    F(archive_entry_symlink)                                                                                           \
    F(archive_error_string)                                                                                            \
    F(archive_read_data_block)                                                                                         \
    F(archive_read_data_skip)                                                                                          \
    F(archive_read_free)                                                                                               \
    F(archive_read_new)                                                                                                \
    F(archive_read_next_header)                                                                                        \
    F(archive_read_open_filename)                                                                                      \
    F(archive_read_support_filter_bzip2)                                                                               \
    F(archive_read_support_filter_gzip)                                                                                \
    F(archive_read_support_filter_xz)                                                                                  \
    F(archive_read_support_filter_zstd)                                                                                \
    F(archive_read_support_format_tar)                                                                                 \
    F(archive_read_support_format_zip)

// libarchive, loaded when an update image is first opened (see RuntimeLibrary): the start does not
// wait for it and the libraries it brings.
struct ArchiveLibrary {
#define VESKARO_ARCHIVE_POINTER(name) decltype(&::name) name = nullptr;
    VESKARO_ARCHIVE_FUNCTIONS(VESKARO_ARCHIVE_POINTER)
#undef VESKARO_ARCHIVE_POINTER
};

// Null when libarchive cannot be loaded.
const ArchiveLibrary* loadArchive()
{
    static const ArchiveLibrary* loaded = [] {
        static RuntimeLibrary library({ "libarchive.so.13" }, logUpdate);
        static ArchiveLibrary functions;
#define VESKARO_ARCHIVE_RESOLVE(name) library.resolve(functions.name, #name);
        VESKARO_ARCHIVE_FUNCTIONS(VESKARO_ARCHIVE_RESOLVE)
#undef VESKARO_ARCHIVE_RESOLVE
        return library.ok() ? &functions : nullptr;
    }();
    return loaded;
}

// The loaded library, once `attach` has loaded it.
const ArchiveLibrary& libarchive() { return *loadArchive(); }

void freeArchive(struct archive* archive) { libarchive().archive_read_free(archive); }
using Archive = CHandle<struct archive, freeArchive>;

struct Descriptor {
    int fd = -1;
    explicit Descriptor(int value)
        : fd(value)
    {
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(fd, other.fd);
        return *this;
    }
    Descriptor(Descriptor&& other) noexcept
        : fd(std::exchange(other.fd, -1))
    {
    }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

std::vector<std::string_view> components(std::string_view path)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto slash = path.find('/', start);
        auto end = slash == std::string_view::npos ? path.size() : slash;
        parts.push_back(path.substr(start, end - start));
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return parts;
}

// A link target that stays inside the bundle whatever the links it passes: leading ".." only, then
// plain names, never climbing above the bundle's own folder.
bool isContainedLinkTarget(std::string_view target, std::size_t linkDepth)
{
    if (target.empty() || target.front() == '/')
        return false;
    std::size_t ups = 0;
    bool inNames = false;
    for (std::string_view part : components(target)) {
        if (part == "..") {
            if (inNames)
                return false;
            ++ups;
        } else if (part.empty() || part == ".") {
            return false;
        } else {
            inNames = true;
        }
    }
    // linkDepth counts the folders between the bundle and the link, the bundle's own included.
    return ups < linkDepth;
}

class Extraction {
public:
    Extraction(int root, ArchiveDiskImages::Limits limits)
        : root_(root)
        , limits_(limits)
    {
    }

    bool run(struct archive* archive)
    {
        struct archive_entry* entry = nullptr;
        while (true) {
            int status = libarchive().archive_read_next_header(archive, &entry);
            if (status == ARCHIVE_EOF)
                return true;
            if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
                return refuse("the archive cannot be read", libarchive().archive_error_string(archive));
            if (!entryAccepted(archive, entry))
                return false;
        }
    }

private:
    bool refuse(const char* why, const char* what)
    {
        qCWarning(logUpdate) << "update image refused:" << why << (what ? what : "");
        return false;
    }

    bool entryAccepted(struct archive* archive, struct archive_entry* entry)
    {
        const char* name = libarchive().archive_entry_pathname(entry);
        if (!name || !*name)
            return refuse("an entry without a name", nullptr);
        std::string_view path = name;
        if (path.front() == '/')
            return refuse("an absolute path", name);
        while (path.substr(0, 2) == "./")
            path.remove_prefix(2);
        while (!path.empty() && path.back() == '/')
            path.remove_suffix(1);
        auto parts = components(path);
        for (std::string_view part : parts)
            if (part.empty() || part == "." || part == "..")
                return refuse("a path with an empty, . or .. component", name);
        if (parts.front() != bundleName) {
            libarchive().archive_read_data_skip(archive);
            return true;
        }
        if (++entries_ > limits_.entries)
            return refuse("too many entries", nullptr);
        if (libarchive().archive_entry_hardlink(entry))
            return refuse("a hard link", name);

        auto type = libarchive().archive_entry_filetype(entry);
        if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)
            return refuse("an entry that is no file, folder or link", name);
        if (libarchive().archive_entry_size_is_set(entry) && libarchive().archive_entry_size(entry) > 0
            && std::uint64_t(libarchive().archive_entry_size(entry)) > limits_.totalBytes - bytes_)
            return refuse("an entry larger than the image may hold", name);

        auto parent = openParent(parts);
        if (!parent)
            return refuse("an entry below something that is no folder", name);
        std::string last(parts.back());
        mode_t mode = libarchive().archive_entry_perm(entry) & 0777;
        if (parts.size() == 1 && type != AE_IFDIR)
            return refuse("the bundle is no folder", name);

        if (type == AE_IFDIR) {
            // The owner keeps full access, so the copy can be staged and removed.
            if (::mkdirat(parent->fd, last.c_str(), 0700) != 0 && errno != EEXIST)
                return refuse("a folder that cannot be made", name);
            Descriptor folder(::openat(parent->fd, last.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (folder.fd < 0 || ::fchmod(folder.fd, mode | 0700) != 0)
                return refuse("a folder over something else", name);
            return true;
        }
        if (type == AE_IFLNK) {
            const char* target = libarchive().archive_entry_symlink(entry);
            if (!target || !isContainedLinkTarget(target, parts.size() - 1))
                return refuse("a link that leads out of the bundle", name);
            if (::symlinkat(target, parent->fd, last.c_str()) != 0)
                return refuse("a link over an earlier entry", name);
            return true;
        }
        Descriptor file(::openat(
            parent->fd, last.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(0600)));
        if (file.fd < 0)
            return refuse("a file over an earlier entry", name);
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        while (true) {
            int status = libarchive().archive_read_data_block(archive, &block, &size, &offset);
            if (status == ARCHIVE_EOF)
                break;
            if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
                return refuse("a file that cannot be read", libarchive().archive_error_string(archive));
            if (offset < 0 || std::uint64_t(offset) + size > limits_.totalBytes - bytes_)
                return refuse("a file larger than the image may hold", name);
            if (!writeAll(file.fd, block, size, offset))
                return refuse("a file that cannot be written", name);
            written_ = std::max<std::uint64_t>(written_, std::uint64_t(offset) + size);
        }
        bytes_ += written_;
        written_ = 0;
        if (::fchmod(file.fd, mode | 0600) != 0)
            return refuse("a file whose mode cannot be set", name);
        return true;
    }

    static bool writeAll(int fd, const void* data, std::size_t size, la_int64_t offset)
    {
        const char* bytes = static_cast<const char*>(data);
        while (size > 0) {
            ssize_t count = ::pwrite(fd, bytes, size, offset);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return false;
            bytes += count;
            size -= std::size_t(count);
            offset += count;
        }
        return true;
    }

    // The folder that holds the entry, reached without following any link; missing folders are made.
    std::optional<Descriptor> openParent(const std::vector<std::string_view>& parts)
    {
        Descriptor current(::dup(root_));
        if (current.fd < 0)
            return std::nullopt;
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            std::string part(parts[i]);
            int next = ::openat(current.fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next < 0 && errno == ENOENT) {
                if (::mkdirat(current.fd, part.c_str(), 0755) != 0)
                    return std::nullopt;
                next = ::openat(current.fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            }
            if (next < 0)
                return std::nullopt;
            current = Descriptor(next);
        }
        return current;
    }

    int root_;
    ArchiveDiskImages::Limits limits_;
    std::uint64_t entries_ = 0;
    std::uint64_t bytes_ = 0;
    std::uint64_t written_ = 0;
};

} // namespace

bool ArchiveDiskImages::attach(const std::string& image, const std::string& mountPoint)
{
    Descriptor root(::open(mountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (root.fd < 0) {
        qCWarning(logUpdate) << "update image: no mount point" << mountPoint.c_str();
        return false;
    }
    if (!loadArchive()) {
        qCWarning(logUpdate) << "update image cannot be opened: libarchive cannot be loaded";
        return false;
    }
    Archive archive(libarchive().archive_read_new());
    if (!archive)
        return false;
    libarchive().archive_read_support_filter_gzip(archive.get());
    libarchive().archive_read_support_filter_bzip2(archive.get());
    libarchive().archive_read_support_filter_xz(archive.get());
    libarchive().archive_read_support_filter_zstd(archive.get());
    libarchive().archive_read_support_format_tar(archive.get());
    libarchive().archive_read_support_format_zip(archive.get());
    if (libarchive().archive_read_open_filename(archive.get(), image.c_str(), 1 << 16) != ARCHIVE_OK) {
        qCWarning(logUpdate) << "update image cannot be opened:" << libarchive().archive_error_string(archive.get());
        return false;
    }
    if (!Extraction(root.fd, limits_).run(archive.get())) {
        detach(mountPoint);
        return false;
    }
    return true;
}

void ArchiveDiskImages::detach(const std::string& mountPoint)
{
    std::error_code error;
    for (auto& entry : std::filesystem::directory_iterator(mountPoint, error)) {
        std::error_code ignored;
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

} // namespace veskaro::platform::linux_impl
