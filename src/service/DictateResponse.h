#pragma once

#include "platform/HttpClient.h"
#include "service/VoiceError.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veskaro {

// The answer of "/api/dictate". Other members of the answer are not read.
struct DictateResponse {
    std::optional<std::string> text;
    std::optional<std::string> message;
};

// None unless the body is a JSON object whose "text" and "message" are strings, null or absent.
std::optional<DictateResponse> decodeDictateResponse(const std::vector<std::uint8_t>& body);

// What one finished exchange with "/api/dictate" means for the user.
DictationResult dictationOutcome(const platform::HttpResponse& response);

} // namespace veskaro
