#include "platform/linux/BundleSignature.h"
#include "platform/linux/CHandle.h"
#include "platform/linux/PlistBundles.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

// Writing signatures and update images: the signing tool's side of BundleSignature.h.
namespace veskaro::platform::linux_impl::signing {

namespace fs = std::filesystem;

namespace {

bool writeFile(const fs::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    return bool(out);
}

using WriteArchive = CHandle<struct archive, archive_write_free>;
using Entry = CHandle<struct archive_entry, archive_entry_free>;

} // namespace

std::optional<std::string> signBundle(const std::string& bundle, const PrivateKey& key, const std::string& team)
{
    auto info = PlistBundles().readPropertyList(bundle + "/Contents/Info.plist");
    if (!info || !info->count("CFBundleIdentifier"))
        return "the bundle has no Contents/Info.plist with CFBundleIdentifier";
    std::error_code error;
    fs::create_directories(fs::path(bundle) / "Contents/_CodeSignature", error);
    fs::remove(fs::path(bundle) / notarizationPath, error);
    auto resources = describeBundle(bundle, info->at("CFBundleIdentifier"), team);
    if (!resources)
        return "the bundle holds something that cannot be signed (a special file, a name with a line break)";
    auto signature = sign(key, signedMessage(*resources));
    if (!signature)
        return "the key cannot sign";
    if (!writeFile(fs::path(bundle) / resourcesPath, *resources)
        || !writeFile(fs::path(bundle) / signaturePath, base64(*signature) + "\n"))
        return "the signature cannot be written";
    return std::nullopt;
}

std::optional<std::string> notarizeBundle(const std::string& bundle, const PrivateKey& notaryKey)
{
    auto resources = readSmallFile(bundle + "/" + resourcesPath);
    if (!resources)
        return "the bundle is not signed";
    auto ticket = sign(notaryKey, notarizedMessage(*resources));
    if (!ticket || !writeFile(fs::path(bundle) / notarizationPath, base64(*ticket) + "\n"))
        return "the notarization cannot be written";
    return std::nullopt;
}

std::optional<std::string> packBundle(const std::string& bundle, const std::string& archivePath)
{
    std::error_code error;
    std::vector<fs::path> paths { fs::path(bundle) };
    for (fs::recursive_directory_iterator walk(bundle, error), end; !error && walk != end; walk.increment(error))
        paths.push_back(walk->path());
    if (error)
        return "the bundle cannot be read";
    std::sort(paths.begin(), paths.end());

    WriteArchive archive(archive_write_new());
    archive_write_add_filter_gzip(archive.get());
    archive_write_set_format_pax_restricted(archive.get());
    if (archive_write_open_filename(archive.get(), archivePath.c_str()) != ARCHIVE_OK)
        return std::string("the archive cannot be made: ") + archive_error_string(archive.get());
    std::vector<char> buffer(1 << 20);
    for (const fs::path& path : paths) {
        struct stat info { };
        if (::lstat(path.c_str(), &info) != 0)
            return "cannot read " + path.string();
        std::string name = "VESKARO Voice.app";
        std::string relative = path.lexically_relative(bundle).generic_string();
        if (relative != ".")
            name += "/" + relative;
        Entry entry(archive_entry_new());
        archive_entry_set_pathname(entry.get(), name.c_str());
        archive_entry_set_perm(entry.get(), info.st_mode & 07777);
        archive_entry_set_mtime(entry.get(), info.st_mtime, 0);
        if (S_ISDIR(info.st_mode)) {
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
        } else if (S_ISLNK(info.st_mode)) {
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_symlink(entry.get(), fs::read_symlink(path).c_str());
        } else if (S_ISREG(info.st_mode)) {
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_size(entry.get(), info.st_size);
        } else {
            return "a special file in the bundle: " + path.string();
        }
        if (archive_write_header(archive.get(), entry.get()) != ARCHIVE_OK)
            return std::string("cannot write: ") + archive_error_string(archive.get());
        if (!S_ISREG(info.st_mode))
            continue;
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return "cannot read " + path.string();
        ssize_t count = 0;
        while ((count = ::read(fd, buffer.data(), buffer.size())) > 0)
            if (archive_write_data(archive.get(), buffer.data(), std::size_t(count)) < 0)
                break;
        ::close(fd);
        if (count != 0)
            return "cannot pack " + path.string();
    }
    if (archive_write_close(archive.get()) != ARCHIVE_OK)
        return std::string("cannot finish the archive: ") + archive_error_string(archive.get());
    return std::nullopt;
}

} // namespace veskaro::platform::linux_impl::signing
