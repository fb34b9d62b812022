// Makes signing keys, signs and notarizes application bundles, and packs them as update images.
//
//   veskaro-sign keygen KEY_FILE                 new key (KEY_FILE, mode 0600); prints the public key
//   veskaro-sign public-key KEY_FILE             prints the public key of a key file
//   veskaro-sign sign KEY_FILE TEAM BUNDLE       writes Contents/_CodeSignature for the team
//   veskaro-sign notarize KEY_FILE BUNDLE        adds the notary's ticket to a signed bundle
//   veskaro-sign pack BUNDLE IMAGE               writes the update image (served as the ".dmg")
//
// The application trusts a team key as "TEAM=<public key>" in VESKARO_UPDATE_TEAM_KEYS and a notary
// key in VESKARO_UPDATE_NOTARY_KEYS (build settings of the same names, or the environment).
#include "platform/linux/BundleSignature.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace veskaro::platform::linux_impl::signing;

namespace {

int fail(const std::string& message)
{
    std::fprintf(stderr, "veskaro-sign: %s\n", message.c_str());
    return 1;
}

std::optional<PrivateKey> readKey(const std::string& path)
{
    auto text = readSmallFile(path, 4096);
    if (!text)
        return std::nullopt;
    while (!text->empty() && (text->back() == '\n' || text->back() == ' '))
        text->pop_back();
    return decodeKey<32>(*text);
}

int keygen(const std::string& path)
{
    auto pair = generateKey();
    if (!pair)
        return fail("cannot make a key");
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(path + ": " + std::strerror(errno));
    std::string text = encodeKey(pair->first) + "\n";
    bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (::close(fd) != 0 || !written)
        return fail(path + ": cannot write the key");
    std::printf("%s\n", encodeKey(pair->second).c_str());
    return 0;
}

int usage()
{
    std::fprintf(stderr,
        "usage: veskaro-sign keygen KEY_FILE | public-key KEY_FILE | sign KEY_FILE TEAM BUNDLE |\n"
        "       notarize KEY_FILE BUNDLE | pack BUNDLE IMAGE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return usage();
    const std::string& command = args[0];
    if (command == "keygen" && args.size() == 2)
        return keygen(args[1]);
    if (command == "pack" && args.size() == 3) {
        auto error = packBundle(args[1], args[2]);
        return error ? fail(*error) : 0;
    }
    if ((command == "public-key" && args.size() == 2) || (command == "sign" && args.size() == 4)
        || (command == "notarize" && args.size() == 3)) {
        auto key = readKey(args[1]);
        if (!key)
            return fail(args[1] + ": no key");
        std::optional<std::string> error;
        if (command == "public-key") {
            auto open = publicKeyOf(*key);
            if (!open)
                return fail("not a key");
            std::printf("%s\n", encodeKey(*open).c_str());
        } else if (command == "sign") {
            error = signBundle(args[3], *key, args[2]);
        } else {
            error = notarizeBundle(args[2], *key);
        }
        return error ? fail(*error) : 0;
    }
    return usage();
}
