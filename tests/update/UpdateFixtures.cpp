#include "UpdateFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace veskaro::test {

namespace fs = std::filesystem;
namespace signing = platform::linux_impl::signing;

TemporaryFolder::TemporaryFolder()
{
    std::string pattern = (fs::temp_directory_path() / "veskaro-update-test.XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    // Folders a test made unwritable must not keep their contents.
    for (auto walk = fs::recursive_directory_iterator(path_, ignored); walk != fs::recursive_directory_iterator();
         walk.increment(ignored))
        if (walk->is_directory(ignored) && !walk->is_symlink(ignored))
            fs::permissions(walk->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

const TestSigningKeys& TestSigningKeys::shared()
{
    static const TestSigningKeys keys = [] {
        TestSigningKeys made;
        auto team = signing::generateKey();
        auto notary = signing::generateKey();
        if (!team || !notary)
            throw std::runtime_error("no Ed25519 keys");
        std::tie(made.teamKey, made.teamPublic) = *team;
        std::tie(made.notaryKey, made.notaryPublic) = *notary;
        return made;
    }();
    return keys;
}

signing::PrivateKey TestSigningKeys::untrustedKey()
{
    static const signing::PrivateKey key = signing::generateKey().value().first;
    return key;
}

std::string TestSigningKeys::teamKeysSetting() const { return team + "=" + signing::encodeKey(teamPublic); }
std::string TestSigningKeys::notaryKeysSetting() const { return signing::encodeKey(notaryPublic); }
signing::TrustedKeys TestSigningKeys::trusted() const
{
    return signing::TrustedKeys::parse(teamKeysSetting(), notaryKeysSetting());
}

void writeFile(const std::string& path, const std::string& content, unsigned mode)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    ::chmod(path.c_str(), mode);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeInfoPlist(const std::string& bundle, const std::string& version, const std::string& identifier)
{
    writeFile(bundle + "/Contents/Info.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "\t<key>CFBundleDisplayName</key>\n\t<string>VESKARO Voice</string>\n"
        "\t<key>CFBundleIdentifier</key>\n\t<string>"
            + identifier
            + "</string>\n"
              "\t<key>CFBundleShortVersionString</key>\n\t<string>"
            + version + "</string>\n</dict>\n</plist>\n");
}

void makeBundle(
    const std::string& bundle, const std::string& version, const std::string& identifier, const std::string& executable)
{
    writeInfoPlist(bundle, version, identifier);
    writeFile(bundle + "/Contents/MacOS/veskaro-voice", executable, 0755);
    writeFile(bundle + "/Contents/Resources/veskaro-voice.svg", "<svg/>\n");
    writeFile(bundle + "/Contents/lib/libexample.so.1", std::string(4096, 'x'));
    fs::create_symlink("libexample.so.1", bundle + "/Contents/lib/libexample.so");
}

void sign(const std::string& bundle, const signing::PrivateKey& key, const std::string& team)
{
    auto error = signing::signBundle(bundle, key, team);
    ASSERT_FALSE(error) << *error;
}

void notarize(const std::string& bundle)
{
    auto error = signing::notarizeBundle(bundle, TestSigningKeys::shared().notaryKey);
    ASSERT_FALSE(error) << *error;
}

void signAndNotarize(const std::string& bundle)
{
    sign(bundle, TestSigningKeys::shared().teamKey, TestSigningKeys::shared().team);
    notarize(bundle);
}

void pack(const std::string& bundle, const std::string& image)
{
    auto error = signing::packBundle(bundle, image);
    ASSERT_FALSE(error) << *error;
}

} // namespace veskaro::test
