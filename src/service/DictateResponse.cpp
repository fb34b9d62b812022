#include "service/DictateResponse.h"

#include <nlohmann/json.hpp>

namespace veskaro {

namespace {

const std::string defaultFailure = "うまく処理できませんでした。もう一度お試しください。";

// Absent and null read as none; any other type than a string makes the answer unreadable.
bool readOptionalString(const nlohmann::json& object, const char* key, std::optional<std::string>& out)
{
    auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return true;
    if (!found->is_string())
        return false;
    out = found->get<std::string>();
    return true;
}

} // namespace

std::optional<DictateResponse> decodeDictateResponse(const std::vector<std::uint8_t>& body)
{
    auto json = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    DictateResponse response;
    if (!readOptionalString(json, "text", response.text) || !readOptionalString(json, "message", response.message))
        return std::nullopt;
    return response;
}

DictationResult dictationOutcome(const platform::HttpResponse& response)
{
    if (response.error) {
        return VoiceError { "通信に失敗しました：" + response.error->description,
            "通信エラー " + std::to_string(response.error->code()) };
    }
    if (!response.body)
        return VoiceError { "応答がありませんでした。", std::nullopt };

    auto decoded = decodeDictateResponse(*response.body);
    if (response.status == 200 && decoded && decoded->text && !decoded->text->empty())
        return *decoded->text;
    // An empty message would leave the user with nothing to read.
    bool hasMessage = decoded && decoded->message && !decoded->message->empty();
    return VoiceError { hasMessage ? *decoded->message : defaultFailure,
        "音声処理の応答 HTTP " + std::to_string(response.status) + "・JSON解析" + (decoded ? "済み" : "不可") };
}

} // namespace veskaro
