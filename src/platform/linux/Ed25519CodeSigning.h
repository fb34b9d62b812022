#pragma once

#include "platform/CodeSigning.h"
#include "platform/linux/BundleSignature.h"

namespace veskaro::platform::linux_impl {

// Bundle signatures of BundleSignature.h, checked against the team and notary keys given.
class Ed25519CodeSigning final : public CodeSigning {
public:
    explicit Ed25519CodeSigning(signing::TrustedKeys keys = signing::TrustedKeys::configured())
        : keys_(std::move(keys))
    {
    }

    std::shared_ptr<const StaticCode> staticCode(const std::string& bundlePath) override;
    std::optional<std::string> teamIdentifier(const StaticCode& code) override;
    bool checkValidity(const StaticCode& code, const CodeRequirement& requirement, unsigned flags) override;
    ProcessResult assess(const std::string& bundlePath) override;

private:
    bool signedByTeam(const StaticCode& code, const std::string& team) const;
    signing::TrustedKeys keys_;
};

} // namespace veskaro::platform::linux_impl
