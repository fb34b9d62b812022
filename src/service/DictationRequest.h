#pragma once

#include "audio/RecordedAudio.h"
#include "vocabulary/VocabEntry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace veskaro {

// The JSON body of "/api/dictate": the whole recording in standard Base64, its type, the writing
// mode, and the vocabulary when there is any. Built in one piece at its final size.
std::vector<std::uint8_t> dictationBody(
    const RecordedAudio& audio, const std::string& mode, const std::vector<VocabEntry>& vocab);

// Standard Base64 (RFC 4648 alphabet, with padding, no line breaks), appended to `out`.
void appendBase64(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& out);

} // namespace veskaro
