// libFuzzer target: the update manifest decoder and the rules applied to what it accepts.
#include "update/UpdateCheck.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto manifest = veskaro::MacUpdateManifest::decode(text);
    if (!manifest)
        return 0;
    std::string host = manifest->url.host.value_or("");
    // A usable manifest has a version, and no version is older than 0 (it may equal it: "0", "0.0").
    if (veskaro::UpdateCheck::isUsable(*manifest, host) && veskaro::UpdateCheck::isNewer("0", manifest->version))
        __builtin_trap();
    veskaro::UpdateCheck::isUsable(*manifest, "updates.example.jp");
    veskaro::UpdateCheck::isNewer("1.2.3", manifest->version);
    manifest->url.pathExtension();
    return 0;
}
