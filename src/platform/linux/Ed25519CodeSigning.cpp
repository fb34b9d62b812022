#include "platform/linux/Ed25519CodeSigning.h"

#include "platform/linux/Logging.h"

#include <algorithm>

namespace veskaro::platform::linux_impl {

namespace {

std::optional<std::string> signatureIn(const std::string& path)
{
    auto text = signing::readSmallFile(path, 4096);
    if (!text)
        return std::nullopt;
    while (!text->empty() && (text->back() == '\n' || text->back() == ' '))
        text->pop_back();
    auto bytes = signing::unbase64(*text);
    if (!bytes || bytes->size() != 64)
        return std::nullopt;
    return bytes;
}

// The value of a "<name> <value>" line at `position`, which moves past it.
std::optional<std::string> headerLine(const std::string& text, std::size_t& position, const std::string& name)
{
    auto end = text.find('\n', position);
    if (end == std::string::npos)
        return std::nullopt;
    std::string line = text.substr(position, end - position);
    position = end + 1;
    if (line.rfind(name + " ", 0) != 0)
        return std::nullopt;
    return line.substr(name.size() + 1);
}

} // namespace

std::shared_ptr<const StaticCode> Ed25519CodeSigning::staticCode(const std::string& bundlePath)
{
    auto resources = signing::readSmallFile(bundlePath + "/" + signing::resourcesPath);
    auto signature = signatureIn(bundlePath + "/" + signing::signaturePath);
    if (!resources || !signature) {
        qCDebug(logUpdate) << "no readable signature in" << bundlePath.c_str();
        return nullptr;
    }
    std::size_t position = 0;
    auto format = resources->substr(0, resources->find('\n'));
    position = format.size() + 1;
    auto identifier = headerLine(*resources, position, "identifier");
    auto team = headerLine(*resources, position, "team");
    if (format != "VESKARO CodeResources 1" || !identifier || !team) {
        qCDebug(logUpdate) << "the signed resources of" << bundlePath.c_str() << "are not in the known format";
        return nullptr;
    }
    auto code = std::make_shared<StaticCode>();
    code->path = bundlePath;
    code->identifier = *identifier;
    code->teamIdentifier = *team;
    code->resources = std::move(*resources);
    code->signature = std::move(*signature);
    code->notarization = signatureIn(bundlePath + "/" + signing::notarizationPath).value_or("");
    return code;
}

bool Ed25519CodeSigning::signedByTeam(const StaticCode& code, const std::string& team) const
{
    auto message = signing::signedMessage(code.resources);
    auto [first, last] = keys_.team.equal_range(team);
    return std::any_of(
        first, last, [&](const auto& entry) { return signing::verify(entry.second, message, code.signature); });
}

std::optional<std::string> Ed25519CodeSigning::teamIdentifier(const StaticCode& code)
{
    if (!signedByTeam(code, code.teamIdentifier))
        return std::nullopt;
    return code.teamIdentifier;
}

bool Ed25519CodeSigning::checkValidity(const StaticCode& code, const CodeRequirement& requirement, unsigned)
{
    if (code.identifier != requirement.identifier || code.teamIdentifier != requirement.teamIdentifier) {
        qCDebug(logUpdate) << "signature of" << code.path.c_str() << "is for another identifier or team";
        return false;
    }
    if (!signedByTeam(code, requirement.teamIdentifier)) {
        qCDebug(logUpdate) << "signature of" << code.path.c_str() << "is by no trusted key of its team";
        return false;
    }
    auto onDisk = signing::describeBundle(code.path, code.identifier, code.teamIdentifier);
    if (!onDisk || *onDisk != code.resources) {
        qCDebug(logUpdate) << "the files of" << code.path.c_str() << "differ from what was signed";
        return false;
    }
    return true;
}

ProcessResult Ed25519CodeSigning::assess(const std::string& bundlePath)
{
    auto code = staticCode(bundlePath);
    bool notarized = code && signedByTeam(*code, code->teamIdentifier)
        && std::any_of(keys_.notary.begin(), keys_.notary.end(), [&](const signing::PublicKey& key) {
               return signing::verify(key, signing::notarizedMessage(code->resources), code->notarization);
           });
    if (!notarized)
        return { 3, bundlePath + ": rejected\nsource=no usable notarization\n" };
    return { 0, bundlePath + ": accepted\nsource=Notarized Developer ID\n" };
}

} // namespace veskaro::platform::linux_impl
