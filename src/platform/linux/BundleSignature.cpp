#include "platform/linux/BundleSignature.h"

#include "platform/linux/CHandle.h"
#include "platform/linux/Logging.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace veskaro::platform::linux_impl::signing {

namespace fs = std::filesystem;

namespace {

#ifndef VESKARO_UPDATE_TEAM_KEYS
#define VESKARO_UPDATE_TEAM_KEYS ""
#endif
#ifndef VESKARO_UPDATE_NOTARY_KEYS
#define VESKARO_UPDATE_NOTARY_KEYS ""
#endif

using DigestContext = CHandle<EVP_MD_CTX, EVP_MD_CTX_free>;
using Key = CHandle<EVP_PKEY, EVP_PKEY_free>;

struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Reads the descriptor to its end in chunks of the buffer's size; false on a read error or when the
// chunk handler says stop.
template <class Chunk> bool readChunks(int fd, char* buffer, std::size_t size, Chunk&& chunk)
{
    while (true) {
        ssize_t count = ::read(fd, buffer, size);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        if (!chunk(static_cast<std::size_t>(count)))
            return false;
    }
}

std::string hex(const unsigned char* bytes, std::size_t count)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

struct Digest {
    std::string hex;
    std::uint64_t size = 0;
};

// Streams the file once, in 1 MiB chunks; a link in place of the file is not followed.
std::optional<Digest> digestFile(const fs::path& path, std::vector<char>& buffer)
{
    FileDescriptor file { ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC) };
    DigestContext context(EVP_MD_CTX_new());
    if (file.fd < 0 || !context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    Digest digest;
    bool read = readChunks(file.fd, buffer.data(), buffer.size(), [&](std::size_t count) {
        EVP_DigestUpdate(context.get(), buffer.data(), count);
        digest.size += count;
        return true;
    });
    if (!read)
        return std::nullopt;
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), value, &length);
    digest.hex = hex(value, length);
    return digest;
}

std::string digestText(const std::string& text)
{
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), value, &length, EVP_sha256(), nullptr);
    return hex(value, length);
}

bool hasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

std::string line(
    const char* type, fs::perms mode, std::uint64_t size, const std::string& digest, const std::string& path)
{
    char head[64];
    std::snprintf(head, sizeof head, "%s %04o %llu ", type, static_cast<unsigned>(mode) & 07777u,
        static_cast<unsigned long long>(size));
    return head + digest + " " + path + "\n";
}

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> result;
    std::string current;
    for (char c : text) {
        if (c == ' ' || c == ',' || c == '\t' || c == '\n') {
            if (!current.empty())
                result.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        result.push_back(std::move(current));
    return result;
}

} // namespace

std::optional<std::string> describeBundle(
    const std::string& bundle, const std::string& identifier, const std::string& team)
{
    if (hasLineBreak(identifier) || hasLineBreak(team))
        return std::nullopt;
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(bundle, error)))
        return std::nullopt;
    std::vector<std::pair<std::string, std::string>> lines;
    std::vector<char> buffer(1 << 20);
    fs::recursive_directory_iterator walk(bundle, fs::directory_options::none, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        const fs::path& path = walk->path();
        std::string relative = path.lexically_relative(bundle).generic_string();
        if (relative == resourcesPath || relative == signaturePath || relative == notarizationPath)
            continue;
        if (hasLineBreak(relative))
            return std::nullopt;
        auto status = fs::symlink_status(path, error);
        if (error)
            return std::nullopt;
        if (fs::is_symlink(status)) {
            std::string target = fs::read_symlink(path, error).string();
            if (error)
                return std::nullopt;
            lines.emplace_back(
                relative, line("link", status.permissions(), target.size(), digestText(target), relative));
        } else if (fs::is_directory(status)) {
            lines.emplace_back(relative, line("dir", status.permissions(), 0, "-", relative));
        } else if (fs::is_regular_file(status)) {
            auto digest = digestFile(path, buffer);
            if (!digest)
                return std::nullopt;
            lines.emplace_back(relative, line("file", status.permissions(), digest->size, digest->hex, relative));
        } else {
            return std::nullopt;
        }
    }
    if (error)
        return std::nullopt;
    std::sort(lines.begin(), lines.end());
    std::string text = "VESKARO CodeResources 1\nidentifier " + identifier + "\nteam " + team + "\n";
    for (auto& [path, entry] : lines)
        text += entry;
    return text;
}

std::string signedMessage(const std::string& resources)
{
    return std::string("VESKARO Voice code signature 1") + '\0' + resources;
}

std::string notarizedMessage(const std::string& resources)
{
    return std::string("VESKARO Voice notarization 1") + '\0' + resources;
}

bool verify(const PublicKey& key, const std::string& message, const std::string& signature)
{
    if (signature.size() != 64)
        return false;
    Key publicKey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
    DigestContext context(EVP_MD_CTX_new());
    if (!publicKey || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
               reinterpret_cast<const unsigned char*>(message.data()), message.size())
        == 1;
}

std::optional<std::string> sign(const PrivateKey& key, const std::string& message)
{
    Key privateKey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
    DigestContext context(EVP_MD_CTX_new());
    if (!privateKey || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, privateKey.get()) != 1)
        return std::nullopt;
    std::string signature(64, '\0');
    std::size_t length = signature.size();
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
            reinterpret_cast<const unsigned char*>(message.data()), message.size())
        != 1)
        return std::nullopt;
    signature.resize(length);
    return signature;
}

std::optional<PublicKey> publicKeyOf(const PrivateKey& key)
{
    Key privateKey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
    PublicKey result {};
    std::size_t length = result.size();
    if (!privateKey || EVP_PKEY_get_raw_public_key(privateKey.get(), result.data(), &length) != 1)
        return std::nullopt;
    return result;
}

std::optional<std::pair<PrivateKey, PublicKey>> generateKey()
{
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!key)
        return std::nullopt;
    PrivateKey secret {};
    PublicKey open {};
    std::size_t secretLength = secret.size(), openLength = open.size();
    if (EVP_PKEY_get_raw_private_key(key.get(), secret.data(), &secretLength) != 1
        || EVP_PKEY_get_raw_public_key(key.get(), open.data(), &openLength) != 1)
        return std::nullopt;
    return std::pair { secret, open };
}

std::string base64(const std::string& bytes)
{
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::optional<std::string> unbase64(const std::string& text)
{
    if (text.empty() || text.size() % 4 != 0 || text.size() > (1u << 20))
        return text.empty() ? std::optional<std::string>(std::string()) : std::nullopt;
    std::string bytes(text.size() / 4 * 3, '\0');
    int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (length < 0)
        return std::nullopt;
    std::size_t padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : text.back() == '=' ? 1 : 0;
    bytes.resize(static_cast<std::size_t>(length) - padding);
    return bytes;
}

TrustedKeys TrustedKeys::parse(const std::string& teamKeys, const std::string& notaryKeys)
{
    TrustedKeys keys;
    for (const std::string& entry : words(teamKeys)) {
        auto equals = entry.find('=');
        // The base64 text may end in "=" itself: the team is what stands before the first one.
        std::optional<PublicKey> key;
        if (equals != std::string::npos && equals > 0)
            key = decodeKey<32>(entry.substr(equals + 1));
        if (key)
            keys.team.emplace(entry.substr(0, equals), *key);
        else
            qCWarning(logUpdate) << "a trusted team key that is no TEAM=key pair is left out";
    }
    for (const std::string& entry : words(notaryKeys)) {
        if (auto key = decodeKey<32>(entry))
            keys.notary.push_back(*key);
        else
            qCWarning(logUpdate) << "a trusted notary key that is no base64 key is left out";
    }
    return keys;
}

TrustedKeys TrustedKeys::configured()
{
    const char* team = std::getenv("VESKARO_UPDATE_TEAM_KEYS");
    const char* notary = std::getenv("VESKARO_UPDATE_NOTARY_KEYS");
    return parse(team ? team : VESKARO_UPDATE_TEAM_KEYS, notary ? notary : VESKARO_UPDATE_NOTARY_KEYS);
}

std::optional<std::string> readSmallFile(const std::string& path, std::size_t limit)
{
    FileDescriptor file { ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC) };
    struct stat info { };
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)
        || static_cast<std::uint64_t>(info.st_size) > limit)
        return std::nullopt;
    std::string content;
    char buffer[65536];
    bool read = readChunks(file.fd, buffer, sizeof buffer, [&](std::size_t count) {
        content.append(buffer, count);
        return content.size() <= limit;
    });
    if (!read)
        return std::nullopt;
    return content;
}

} // namespace veskaro::platform::linux_impl::signing
