#pragma once

#include "update/UpdateURL.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veskaro {

// The service's description of the newest version: "/update/mac/latest.json".
struct MacUpdateManifest {
    std::string version;
    std::optional<std::string> notes;
    UpdateURL url;
    std::string sha256;
    std::int64_t size = 0;

    // None unless the text is one JSON object with "version", "url" and "sha256" as strings (the URL
    // one that parses), "size" as a JSON integer, and "notes" a string, null or absent. Other keys are
    // ignored.
    static std::optional<MacUpdateManifest> decode(std::string_view json);

    bool operator==(const MacUpdateManifest& other) const = default;
};

} // namespace veskaro
