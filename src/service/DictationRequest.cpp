#include "service/DictationRequest.h"

#include "audio/RecordingPolicy.h"
#include "vocabulary/VocabParser.h"

#include <nlohmann/json.hpp>

namespace veskaro {

namespace {

// Texts from the settings may hold broken UTF-8; they are sent with replacement characters rather
// than failing the request.
std::string jsonText(const nlohmann::json& value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void append(std::vector<std::uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

} // namespace

void appendBase64(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& out)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t start = out.size();
    out.resize(start + (bytes.size() + 2) / 3 * 4);
    std::uint8_t* cursor = out.data() + start;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        unsigned triple = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        *cursor++ = alphabet[(triple >> 18) & 63];
        *cursor++ = alphabet[(triple >> 12) & 63];
        *cursor++ = alphabet[(triple >> 6) & 63];
        *cursor++ = alphabet[triple & 63];
    }
    if (std::size_t rest = bytes.size() - i) {
        unsigned triple = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
        *cursor++ = alphabet[(triple >> 18) & 63];
        *cursor++ = alphabet[(triple >> 12) & 63];
        *cursor++ = rest == 2 ? alphabet[(triple >> 6) & 63] : '=';
        *cursor++ = '=';
    }
}

std::vector<std::uint8_t> dictationBody(
    const RecordedAudio& audio, const std::string& mode, const std::vector<VocabEntry>& vocab)
{
    const std::string head = R"({"audio":")";
    std::string tail = R"(","mime":)" + jsonText(RecordingPolicy::mimeType) + R"(,"mode":)" + jsonText(mode);
    if (!vocab.empty())
        tail += R"(,"vocab":)" + jsonText(VocabParser::jsonArray(vocab));
    tail += "}";

    std::vector<std::uint8_t> body;
    body.reserve(head.size() + (audio.data.size() + 2) / 3 * 4 + tail.size());
    append(body, head);
    appendBase64(audio.data, body);
    append(body, tail);
    return body;
}

} // namespace veskaro
