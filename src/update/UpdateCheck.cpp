#include "update/UpdateCheck.h"

#include "config/Modes.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace veskaro::UpdateCheck {

namespace detail {

std::optional<std::vector<int>> parts(std::string_view text)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        auto dot = text.find('.', start);
        pieces.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    if (pieces.empty() || pieces.size() > 4)
        return std::nullopt;
    std::vector<int> numbers;
    for (std::string_view piece : pieces) {
        if (piece.empty() || piece.size() > 6
            || !std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        int value = 0;
        for (char c : piece)
            value = value * 10 + (c - '0');
        numbers.push_back(value);
    }
    return numbers;
}

} // namespace detail

bool isNewer(std::string_view candidate, std::string_view current)
{
    auto a = detail::parts(candidate);
    auto b = detail::parts(current);
    if (!a || !b)
        return false;
    for (std::size_t i = 0; i < std::max(a->size(), b->size()); ++i) {
        int x = i < a->size() ? (*a)[i] : 0;
        int y = i < b->size() ? (*b)[i] : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

bool isUsable(const MacUpdateManifest& manifest, std::string_view host)
{
    const UpdateURL& url = manifest.url;
    // Plain http only where the service itself may be reached so: a test service on this machine.
    bool secure = url.scheme == "https" || (url.scheme == "http" && url.host && isLoopbackHost(*url.host));
    if (!secure)
        return false;
    if (!url.host || *url.host != host)
        return false;
    std::string extension = url.pathExtension();
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != "dmg")
        return false;
    // ASCII digits only: a digest in full-width digits could never match the computed one, so its
    // image is not offered only to fail after the download.
    if (manifest.sha256.size() != 64 || !std::all_of(manifest.sha256.begin(), manifest.sha256.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        }))
        return false;
    if (static_cast<std::uint64_t>(manifest.size) - 1 >= 199'999'999u)
        return false;
    return detail::parts(manifest.version).has_value();
}

std::string sha256Hex(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "open " + path);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer { fd };

    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        throw std::system_error(ENOMEM, std::generic_category(), "sha256");
    constexpr std::size_t chunk = 1 << 20;
    auto buffer = std::make_unique<unsigned char[]>(chunk);
    while (true) {
        ssize_t count = ::read(fd, buffer.get(), chunk);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "read " + path);
        }
        if (count == 0)
            break;
        EVP_DigestUpdate(context.get(), buffer.get(), static_cast<std::size_t>(count));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

} // namespace veskaro::UpdateCheck
