#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The signature format of application bundles, shared by the application (which checks) and the
// signing tool (which writes). Inside "<bundle>/Contents/_CodeSignature/":
//   CodeResources  "VESKARO CodeResources 1", "identifier <id>", "team <team>", then one line per folder,
//                  file and symbolic link of the bundle, sorted by path:
//                  "<dir|file|link> <mode, 4 octal digits> <size> <sha256 or -> <path>"
//                  (a link's size and digest are those of its target text);
//   CodeSignature  the team key's Ed25519 signature over the signing domain and CodeResources, base64;
//   Notarization   the notary key's Ed25519 signature over the notary domain and CodeResources, base64.
namespace veskaro::platform::linux_impl::signing {

inline constexpr const char* resourcesPath = "Contents/_CodeSignature/CodeResources";
inline constexpr const char* signaturePath = "Contents/_CodeSignature/CodeSignature";
inline constexpr const char* notarizationPath = "Contents/_CodeSignature/Notarization";

using PublicKey = std::array<std::uint8_t, 32>;
using PrivateKey = std::array<std::uint8_t, 32>;

// The CodeResources text for the bundle as it is on disk; none when a file cannot be read, the
// bundle holds something other than folders, files and links, or a name holds a line break.
std::optional<std::string> describeBundle(
    const std::string& bundle, const std::string& identifier, const std::string& team);

// What each key signs: a domain of its own, so that one signature never stands for the other.
std::string signedMessage(const std::string& resources);
std::string notarizedMessage(const std::string& resources);

bool verify(const PublicKey& key, const std::string& message, const std::string& signature);
std::optional<std::string> sign(const PrivateKey& key, const std::string& message);
// A new key pair.
std::optional<std::pair<PrivateKey, PublicKey>> generateKey();
std::optional<PublicKey> publicKeyOf(const PrivateKey& key);

std::string base64(const std::string& bytes);
std::optional<std::string> unbase64(const std::string& text);
template <std::size_t N> std::optional<std::array<std::uint8_t, N>> decodeKey(const std::string& text)
{
    auto bytes = unbase64(text);
    if (!bytes || bytes->size() != N)
        return std::nullopt;
    std::array<std::uint8_t, N> key {};
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}
template <std::size_t N> std::string encodeKey(const std::array<std::uint8_t, N>& key)
{
    return base64(std::string(key.begin(), key.end()));
}

// The keys whose signatures count: team keys by team identifier, and the notaries' keys.
struct TrustedKeys {
    std::multimap<std::string, PublicKey> team;
    std::vector<PublicKey> notary;

    // "TEAM=base64key" entries and base64 keys, separated by blanks or commas; malformed ones are
    // left out.
    static TrustedKeys parse(const std::string& teamKeys, const std::string& notaryKeys);
    // The build's keys, or VESKARO_UPDATE_TEAM_KEYS and VESKARO_UPDATE_NOTARY_KEYS when set.
    static TrustedKeys configured();
};

// Writes CodeResources and CodeSignature for the bundle (its identifier from Info.plist) and drops an
// earlier notarization; notarize() adds the notary's ticket. An error text on failure.
std::optional<std::string> signBundle(const std::string& bundle, const PrivateKey& key, const std::string& team);
std::optional<std::string> notarizeBundle(const std::string& bundle, const PrivateKey& notaryKey);
// A gzip-compressed tar holding the bundle as "VESKARO Voice.app/...", modes and links kept.
std::optional<std::string> packBundle(const std::string& bundle, const std::string& archivePath);

// The whole content of a small file, or none when it is missing, not regular or larger than `limit`.
std::optional<std::string> readSmallFile(const std::string& path, std::size_t limit = 16u << 20);

} // namespace veskaro::platform::linux_impl::signing
