#include "update/UpdateCheck.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace veskaro {
namespace {

using UpdateCheck::detail::parts;

TEST(UpdateCheck, PartsOfVersionTexts)
{
    struct Case {
        const char* text;
        std::optional<std::vector<int>> expected;
    };
    const Case cases[] = {
        { "1.2.3", std::vector { 1, 2, 3 } },
        { "000000", std::vector { 0 } },
        { "1.02", std::vector { 1, 2 } },
        { "1.0.0.12", std::vector { 1, 0, 0, 12 } },
        { "999999.1", std::vector { 999999, 1 } },
        { "", std::nullopt },
        { "1..2", std::nullopt },
        { ".1", std::nullopt },
        { "1.", std::nullopt },
        { "1.2.3.4.5", std::nullopt },
        { "1234567", std::nullopt },
        { "v1.2", std::nullopt },
        { "1.2-beta", std::nullopt },
        { "1. 2", std::nullopt },
        { " 1.2", std::nullopt },
        { "1.２", std::nullopt }, // a full-width digit
        { "+1", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parts(c.text), c.expected) << "\"" << c.text << "\"";
}

TEST(UpdateCheck, IsNewerComparesPartByPart)
{
    struct Case {
        const char* candidate;
        const char* current;
        bool newer;
    };
    const Case cases[] = {
        { "1.10", "1.9", true },
        { "2", "10", false },
        { "1.2", "1.2.0", false },
        { "1.2.0", "1.2", false },
        { "1.2.1", "1.2", true },
        { "1.3", "0", true },
        { "1.3", "1.3-beta", false },
        { "1.3-beta", "1.2", false },
        { "1.0.1", "1.0.0", true },
        { "0.9", "1.0.0", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateCheck::isNewer(c.candidate, c.current), c.newer) << c.candidate << " than " << c.current;
}

MacUpdateManifest manifest(
    std::string url, std::string sha256 = std::string(64, 'a'), std::int64_t size = 1000, std::string version = "1.4.2")
{
    auto parsed = UpdateURL::parse(url);
    EXPECT_TRUE(parsed) << url;
    return { std::move(version), std::nullopt, parsed.value_or(UpdateURL {}), std::move(sha256), size };
}

TEST(UpdateCheck, IsUsableTestsEachRuleAtItsBoundary)
{
    const std::string good = "https://updates.example.jp/files/VESKARO-1.4.2.dmg";
    const std::string host = "updates.example.jp";
    struct Case {
        const char* what;
        MacUpdateManifest manifest;
        std::string host;
        bool usable;
    };
    const Case cases[] = {
        { "all good", manifest(good), host, true },
        { "plain http to a remote host", manifest("http://updates.example.jp/a.dmg"), host, false },
        { "plain http to this machine", manifest("http://127.0.0.1:8080/a.dmg"), "127.0.0.1", true },
        { "another scheme", manifest("ftp://updates.example.jp/a.dmg"), host, false },
        { "no scheme", manifest("/files/a.dmg"), host, false },
        { "another host", manifest("https://cdn.example.jp/a.dmg"), host, false },
        { "host compared as text", manifest("https://Updates.example.jp/a.dmg"), host, false },
        { "upper-case extension", manifest("https://updates.example.jp/a.DMG"), host, true },
        { ".dmg.zip", manifest("https://updates.example.jp/a.dmg.zip"), host, false },
        { "no extension", manifest("https://updates.example.jp/dmg"), host, false },
        { "extension in the query only", manifest("https://updates.example.jp/a?f=x.dmg"), host, false },
        { "63 hex digits", manifest(good, std::string(63, 'a')), host, false },
        { "65 hex digits", manifest(good, std::string(65, 'a')), host, false },
        { "upper-case hex", manifest(good, std::string(64, 'F')), host, true },
        { "a letter that is no hex digit", manifest(good, std::string(63, 'a') + "g"), host, false },
        { "64 characters, two of them full-width digits", manifest(good, std::string(62, 'a') + "ＡＢ"), host, false },
        { "size 0", manifest(good, std::string(64, 'a'), 0), host, false },
        { "size 1", manifest(good, std::string(64, 'a'), 1), host, true },
        { "size 199,999,999", manifest(good, std::string(64, 'a'), 199'999'999), host, true },
        { "size 200,000,000", manifest(good, std::string(64, 'a'), 200'000'000), host, false },
        { "negative size", manifest(good, std::string(64, 'a'), -5), host, false },
        { "version with a suffix", manifest(good, std::string(64, 'a'), 10, "1.4.2-beta"), host, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateCheck::isUsable(c.manifest, c.host), c.usable) << c.what;
}

TEST(UpdateCheck, ManifestJsonShapes)
{
    auto decoded = MacUpdateManifest::decode(
        R"({"version":"1.4.2","notes":"速くなりました","url":"https://u.example.jp/a.dmg","sha256":"ab","size":12,"extra":[1]})");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->version, "1.4.2");
    EXPECT_EQ(decoded->notes, "速くなりました");
    EXPECT_EQ(decoded->url.host, "u.example.jp");
    EXPECT_EQ(decoded->sha256, "ab");
    EXPECT_EQ(decoded->size, 12);

    auto withoutNotes = MacUpdateManifest::decode(R"({"version":"1","url":"https://h/a.dmg","sha256":"x","size":1})");
    auto nullNotes
        = MacUpdateManifest::decode(R"({"version":"1","notes":null,"url":"https://h/a.dmg","sha256":"x","size":1})");
    ASSERT_TRUE(withoutNotes);
    ASSERT_TRUE(nullNotes);
    EXPECT_FALSE(withoutNotes->notes);
    EXPECT_EQ(*withoutNotes, *nullNotes);

    const char* refused[] = {
        R"({"version":"1","url":"https://h/a.dmg","sha256":"x","size":"1"})",
        R"({"version":"1","url":"https://h/a.dmg","sha256":"x","size":1.5})",
        R"({"version":"1","url":"https://h/a.dmg","size":1})",
        R"({"version":"1","url":"https://h/a.dmg","sha256":null,"size":1})",
        R"({"version":1,"url":"https://h/a.dmg","sha256":"x","size":1})",
        R"({"version":"1","url":"no url at all","sha256":"x","size":1})",
        R"({"version":"1","url":"https://h/a.dmg","sha256":"x","size":1,"notes":3})",
        R"({"version":"1","url":"https://h/a.dmg","sha256":"x","size":18446744073709551615})",
        R"([{"version":"1","url":"https://h/a.dmg","sha256":"x","size":1}])",
        R"({"version":"1","url":"https://h/a.dmg","sha256":"x","size":1)",
        "",
    };
    for (const char* json : refused)
        EXPECT_FALSE(MacUpdateManifest::decode(json)) << json;
}

std::string referenceDigest(const std::string& bytes)
{
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), value, &length, EVP_sha256(), nullptr);
    char text[3];
    std::string hex;
    for (unsigned i = 0; i < length; ++i) {
        std::snprintf(text, sizeof text, "%02x", value[i]);
        hex += text;
    }
    return hex;
}

TEST(UpdateCheck, Sha256HexStreamsTheFile)
{
    auto folder = std::filesystem::temp_directory_path() / ("veskaro-sha-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return (folder / name).string();
    };
    EXPECT_EQ(
        UpdateCheck::sha256Hex(write("empty", "")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // Three chunks and a bit, so that the chunk boundaries are crossed.
    std::string large(3 * (1 << 20) + 17, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 31 + (i >> 12));
    EXPECT_EQ(UpdateCheck::sha256Hex(write("large", large)), referenceDigest(large));

    EXPECT_THROW(UpdateCheck::sha256Hex((folder / "missing").string()), std::system_error);
    EXPECT_THROW(UpdateCheck::sha256Hex(folder.string()), std::system_error) << "a folder cannot be read";
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace veskaro
