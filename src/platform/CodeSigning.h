#pragma once

#include "platform/ChildProcesses.h"
#include "platform/Installed.h"

#include <memory>
#include <optional>
#include <string>

namespace veskaro::platform {

// The signature a bundle carries, read but not yet checked against the bundle's files.
struct StaticCode {
    std::string path;
    std::string identifier;
    std::string teamIdentifier;
    // What was signed, and the signatures over it.
    std::string resources;
    std::string signature;
    std::string notarization;
};

// "anchor apple generic and identifier "<id>" and certificate leaf[subject.OU] = "<team>"": signed by a
// trusted key of the team, for that bundle identifier.
struct CodeRequirement {
    std::string identifier;
    std::string teamIdentifier;

    // None unless the text has exactly that form.
    static std::optional<CodeRequirement> parse(const std::string& text);
};

// Code signatures of bundles. Any thread; the checks read the whole bundle.
class CodeSigning {
public:
    virtual ~CodeSigning() = default;
    // None when the bundle carries no signature that can be read.
    virtual std::shared_ptr<const StaticCode> staticCode(const std::string& bundlePath) = 0;
    // The team of a signature made with a key this build trusts for that team; none otherwise.
    virtual std::optional<std::string> teamIdentifier(const StaticCode& code) = 0;
    // True when the signature is by a trusted key of the requirement's team, names the requirement's
    // identifier and team, and every file, folder and link of the bundle is as signed: none changed,
    // added or missing. `flags` are the platform's validity flags.
    virtual bool checkValidity(const StaticCode& code, const CodeRequirement& requirement, unsigned flags) = 0;
    // The notarisation assessment of a bundle: status 0 and "source=Notarized Developer ID" in the
    // output only when the bundle carries a ticket of a trusted notary over its signed contents.
    virtual ProcessResult assess(const std::string& bundlePath) = 0;
};

inline CodeSigning& codeSigning() { return Installed<CodeSigning>::get(); }

} // namespace veskaro::platform
