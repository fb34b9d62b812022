#pragma once

#include "platform/linux/BundleSignature.h"

#include <string>

namespace veskaro::test {

// A fresh folder under the temporary folder, removed with everything inside when the object goes.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A team key and a notary key made for the test run, and the settings that trust them.
struct TestSigningKeys {
    std::string team = "TESTTEAM01";
    platform::linux_impl::signing::PrivateKey teamKey {};
    platform::linux_impl::signing::PublicKey teamPublic {};
    platform::linux_impl::signing::PrivateKey notaryKey {};
    platform::linux_impl::signing::PublicKey notaryPublic {};

    static const TestSigningKeys& shared();
    // A key pair that nobody trusts.
    static platform::linux_impl::signing::PrivateKey untrustedKey();

    std::string teamKeysSetting() const;
    std::string notaryKeysSetting() const;
    platform::linux_impl::signing::TrustedKeys trusted() const;
};

void writeFile(const std::string& path, const std::string& content, unsigned mode = 0644);
std::string readFile(const std::string& path);

// Contents/Info.plist of a bundle: display name, identifier and version.
void writeInfoPlist(
    const std::string& bundle, const std::string& version, const std::string& identifier = "jp.veskaro-ai.voice");
// An unsigned bundle: Info.plist with the version and identifier, an executable, a resource, a
// library and a relative link to it.
void makeBundle(const std::string& bundle, const std::string& version,
    const std::string& identifier = "jp.veskaro-ai.voice", const std::string& executable = "#!/bin/sh\nexit 0\n");
// Signs with the test team key (or `key` under `team`) and notarizes with the test notary key.
void signAndNotarize(const std::string& bundle);
void sign(const std::string& bundle, const platform::linux_impl::signing::PrivateKey& key, const std::string& team);
void notarize(const std::string& bundle);
void pack(const std::string& bundle, const std::string& image);

} // namespace veskaro::test
