#include "service/DictateResponse.h"
#include "service/DictationRequest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace veskaro;

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) { return { text.begin(), text.end() }; }

TEST(DictationRequest, Base64IsTheStandardAlphabetWithPadding)
{
    std::vector<std::pair<std::vector<std::uint8_t>, std::string>> cases {
        { bytesOf(""), "" },
        { bytesOf("f"), "Zg==" },
        { bytesOf("fo"), "Zm8=" },
        { bytesOf("foo"), "Zm9v" },
        { bytesOf("foob"), "Zm9vYg==" },
        { bytesOf("fooba"), "Zm9vYmE=" },
        { bytesOf("foobar"), "Zm9vYmFy" },
        { { 0xfb, 0xff, 0xbf }, "+/+/" },
        { { 0x00, 0x00, 0x00, 0xff }, "AAAA/w==" },
    };
    for (auto& [input, expected] : cases) {
        std::vector<std::uint8_t> out = bytesOf("x");
        appendBase64(input, out);
        EXPECT_EQ(std::string(out.begin(), out.end()), "x" + expected);
    }
}

TEST(DictationRequest, BodyStaysValidJsonWhenSettingsHoldBrokenText)
{
    RecordedAudio audio { { 1, 2, 3 }, 1.0 };
    std::string broken = "mo\xff"
                         "de";
    auto body = dictationBody(audio, broken, { { "語\xc3", { "よみ" } } });
    auto json = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    ASSERT_TRUE(json.is_object());
    EXPECT_EQ(json["audio"], "AQID");
    EXPECT_EQ(json["mime"], "audio/mp4");
    EXPECT_TRUE(json["mode"].is_string());
    EXPECT_EQ(json["vocab"][0]["sounds_like"], nlohmann::json::array({ "よみ" }));
}

platform::HttpResponse answer(int status, std::optional<std::string> body)
{
    platform::HttpResponse response;
    response.status = status;
    if (body)
        response.body = bytesOf(*body);
    return response;
}

// The answers a loopback service cannot produce through a real HTTP stack.
TEST(DictationOutcome, AnswersWithoutStatusOrBodyOrWithAnEmptyMessage)
{
    const std::string fallback = "うまく処理できませんでした。もう一度お試しください。";
    struct Case {
        platform::HttpResponse response;
        DictationResult expected;
    };
    std::vector<Case> cases {
        { answer(0, "<html>"), VoiceError { fallback, "音声処理の応答 HTTP 0・JSON解析不可" } },
        { answer(0, R"({"text":"届いた"})"), VoiceError { fallback, "音声処理の応答 HTTP 0・JSON解析済み" } },
        { answer(200, std::nullopt), VoiceError { "応答がありませんでした。", std::nullopt } },
        { answer(500, R"({"message":""})"), VoiceError { fallback, "音声処理の応答 HTTP 500・JSON解析済み" } },
        { answer(200, R"(["text"])"), VoiceError { fallback, "音声処理の応答 HTTP 200・JSON解析不可" } },
        { answer(200, R"({"text":" 整った文。\n","message":"無視"})"), std::string(" 整った文。\n") },
    };
    for (auto& c : cases)
        EXPECT_EQ(dictationOutcome(c.response), c.expected);

    platform::HttpResponse lost;
    lost.error = platform::makeHttpError(platform::HttpErrorKind::networkConnectionLost);
    EXPECT_EQ(dictationOutcome(lost),
        DictationResult(VoiceError { "通信に失敗しました：ネットワーク接続が切れました。", "通信エラー -1005" }));
}

} // namespace
