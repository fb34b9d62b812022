#pragma once

#include "update/MacUpdateManifest.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veskaro::UpdateCheck {

// True only when both texts are versions and the candidate is greater, part by part (missing parts
// count as 0, so 1.2 and 1.2.0 are equal).
bool isNewer(std::string_view candidate, std::string_view current);

// Whether the updater may act on the manifest at all: an https image (plain http only to a loopback
// host) on `host`, with the "dmg" extension, a 64-digit hex digest, a size from 1 to 199,999,999
// bytes and a version text.
bool isUsable(const MacUpdateManifest& manifest, std::string_view host);

// The SHA-256 of a file in lowercase hex, read in 1 MiB chunks. Throws std::system_error when the
// file cannot be opened or read.
std::string sha256Hex(const std::string& path);

namespace detail {
// One to four dot-separated parts of one to six ASCII digits each; none for any other text.
std::optional<std::vector<int>> parts(std::string_view text);
} // namespace detail

} // namespace veskaro::UpdateCheck
