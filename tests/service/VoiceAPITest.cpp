#include "service/VoiceAPI.h"
#include "config/ConfigStore.h"
#include "config/Modes.h"
#include "platform/linux/CurlHttpClient.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeUserDefaults.h"
#include "support/HttpClientProbe.h"
#include "support/LoopbackPort.h"
#include "support/TestDictationService.h"
#include "support/VirtualDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace veskaro;
using test::ScriptedAnswer;

namespace veskaro {
void PrintTo(const VoiceError& error, std::ostream* out)
{
    *out << "VoiceError{" << error.message << ", " << error.diagnostic.value_or("(none)") << "}";
}
} // namespace veskaro

namespace {

const std::string fallback = "うまく処理できませんでした。もう一度お試しください。";
const std::string registrationFailed = "デバイス登録に失敗しました。ネットワークをご確認ください。";
const std::string tooLarge = "録音データが大きすぎるため、送信できませんでした。短く区切って話してください。";

// The registration queue lives for the whole process, so every test shares one virtual clock.
test::VirtualDispatcher& sharedLoop()
{
    static test::VirtualDispatcher loop;
    static test::ScopedInstall<platform::Dispatcher> installed { loop };
    return loop;
}

// Counts the token reads made on the main thread, where a real credential store could block it.
class MainThreadReads final : public platform::CredentialStore {
public:
    explicit MainThreadReads(platform::CredentialStore& inner)
        : inner_(inner)
    {
    }
    std::optional<std::string> deviceToken() override
    {
        if (platform::isMainThread())
            ++count;
        return inner_.deviceToken();
    }
    platform::CredentialWrite setDeviceToken(const std::string& token) override { return inner_.setDeviceToken(token); }
    bool removeDeviceToken() override { return inner_.removeDeviceToken(); }

    std::atomic<int> count { 0 };

private:
    platform::CredentialStore& inner_;
};

// The stores, like the registration queue, outlive every test.
struct SharedStores {
    test::FakeUserDefaults defaults;
    test::FakeCredentialStore credentials;
    MainThreadReads mainThreadReads { credentials };
    test::ScopedInstall<platform::UserDefaults> installDefaults { defaults };
    test::ScopedInstall<platform::CredentialStore> installCredentials { mainThreadReads };
};

SharedStores& stores()
{
    static SharedStores shared;
    return shared;
}

// Every byte value, so that the Base64 holds "+" and "/" and all three paddings can be tried.
RecordedAudio recording(std::size_t size = 3001, double duration = 90)
{
    RecordedAudio audio;
    audio.duration = duration;
    audio.data.resize(size);
    for (std::size_t i = 0; i < size; ++i)
        audio.data[i] = static_cast<std::uint8_t>(i * 131 + i / 256);
    return audio;
}

class VoiceAPITest : public ::testing::Test {
protected:
    VoiceAPITest()
    {
        setApiBase(service.baseUrl());
        ConfigStore::setDeviceToken(std::nullopt);
        // Long enough for any loopback answer, short enough that a stalled one fails quickly.
        probe.timeoutCap = 2.0;
    }
    ~VoiceAPITest() override { loop.runUntilIdle(); }

    DictationResult dictateAndWait(RecordedAudio audio, std::string mode = "plain", std::vector<VocabEntry> vocab = {})
    {
        std::optional<DictationResult> result;
        int calls = 0;
        bool onHttpQueue = false;
        VoiceAPI::dictate(std::move(audio), std::move(mode), std::move(vocab), [&](DictationResult answer) {
            ++calls;
            onHttpQueue = curl.callbackQueue().isCurrent();
            result = std::move(answer);
        });
        EXPECT_TRUE(loop.waitUntil([&] { return result.has_value(); }, 30));
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(onHttpQueue) << "every answer of the service, a retried one too, arrives on the HTTP queue";
        return result.value_or(VoiceError { "no completion", std::nullopt });
    }

    void useStoredToken()
    {
        ConfigStore::setDeviceToken(service.issuedToken);
        service.expectToken(service.issuedToken);
    }

    test::VirtualDispatcher& loop = sharedLoop();
    SharedStores& stored = stores();
    test::TestDictationService service;
    platform::linux_impl::CurlHttpClient curl;
    test::HttpClientProbe probe { curl };
    test::ScopedInstall<platform::HttpClient> installed { probe };
};

TEST_F(VoiceAPITest, TwoDictationsWithoutATokenShareOneRegistrationAndBothGetTheirText)
{
    auto audio = recording();
    service.expectAudio(audio.data);
    std::vector<DictationResult> results;
    for (int i = 0; i < 2; ++i)
        VoiceAPI::dictate(audio, "mail", {}, [&](DictationResult result) { results.push_back(std::move(result)); });
    ASSERT_TRUE(loop.waitUntil([&] { return results.size() == 2; }, 30));

    for (auto& result : results)
        EXPECT_EQ(result, DictationResult(service.defaultText));
    EXPECT_EQ(service.received("/api/register-device").size(), 1u);
    ASSERT_EQ(service.received("/api/dictate").size(), 2u);
    EXPECT_EQ(service.received("/api/dictate")[0].mode, "mail");
    EXPECT_EQ(ConfigStore::deviceToken(), service.issuedToken);
    EXPECT_EQ(service.problems(), std::vector<std::string> {});

    ASSERT_EQ(probe.sent("/api/register-device").size(), 1u);
    EXPECT_EQ(probe.sent("/api/register-device")[0].request.timeout, 15);
    EXPECT_EQ(probe.sent("/api/dictate")[0].request.timeout, 75) << "0.5 × 90 s + 30 s";
    // Once the body is out, the whole answer gets no longer than that.
    EXPECT_EQ(probe.sent("/api/register-device")[0].request.answerTimeout, 15);
    EXPECT_EQ(probe.sent("/api/dictate")[0].request.answerTimeout, 75);
}

TEST_F(VoiceAPITest, AFailedRegistrationFailsEveryWaitingDictationAndTheNextCallTriesAgain)
{
    service.script("/api/register-device", ScriptedAnswer::json(200, R"({"device_token":42})"));
    std::vector<DictationResult> results;
    bool onHttpQueue = false;
    for (int i = 0; i < 2; ++i)
        VoiceAPI::dictate(recording(), "plain", {}, [&](DictationResult result) {
            onHttpQueue = onHttpQueue || curl.callbackQueue().isCurrent();
            results.push_back(std::move(result));
        });
    ASSERT_TRUE(loop.waitUntil([&] { return results.size() == 2; }, 30));
    for (auto& result : results)
        EXPECT_EQ(result, DictationResult(VoiceError { registrationFailed, std::nullopt }));
    EXPECT_FALSE(onHttpQueue) << "a failed registration is reported from the registration queue";
    EXPECT_EQ(service.received("/api/register-device").size(), 1u);
    EXPECT_TRUE(service.received("/api/dictate").empty());
    EXPECT_FALSE(ConfigStore::deviceToken());

    EXPECT_EQ(dictateAndWait(recording()), DictationResult(service.defaultText));
    EXPECT_EQ(service.received("/api/register-device").size(), 2u);
}

TEST_F(VoiceAPITest, RegistrationTakesAUsableTextTokenWhateverTheStatus)
{
    struct Case {
        ScriptedAnswer answer;
        std::optional<std::string> token;
    };
    std::vector<Case> cases {
        { ScriptedAnswer::json(500, R"({"device_token":"tok-500","error":"ignored"})"), "tok-500" },
        { ScriptedAnswer::json(200, R"({"device_token":"tok-ok"})"), "tok-ok" },
        { ScriptedAnswer::json(200, R"({"device_token":null})"), std::nullopt },
        { ScriptedAnswer::json(200, R"(["device_token","x"])"), std::nullopt },
        { ScriptedAnswer::json(200, "<html>ok</html>"), std::nullopt },
        { ScriptedAnswer::json(200, ""), std::nullopt },
        // It would end up in a request header.
        { ScriptedAnswer::json(200, R"({"device_token":"tok\r\nX-Other: 1"})"), std::nullopt },
        { ScriptedAnswer::json(200, R"({"device_token":""})"), std::nullopt },
        { ScriptedAnswer::closeMidAnswer(), std::nullopt },
    };
    for (auto& c : cases) {
        ConfigStore::setDeviceToken(std::nullopt);
        service.script("/api/register-device", c.answer);
        std::optional<std::optional<std::string>> answered;
        VoiceAPI::registerDeviceIfNeeded([&](std::optional<std::string> token) { answered = token; });
        EXPECT_FALSE(answered) << "the completion never runs inside the call";
        ASSERT_TRUE(loop.waitUntil([&] { return answered.has_value(); }, 30));
        EXPECT_EQ(*answered, c.token) << c.answer.body;
        EXPECT_EQ(ConfigStore::deviceToken(), c.token) << c.answer.body;
    }
    EXPECT_EQ(service.problems(), std::vector<std::string> {});
}

TEST_F(VoiceAPITest, AStoredTokenIsUsedAsItIsAndAnUnusableOneIsReplaced)
{
    ConfigStore::setDeviceToken("stored-token");
    service.expectToken("stored-token");
    EXPECT_EQ(dictateAndWait(recording()), DictationResult(service.defaultText));
    EXPECT_TRUE(service.received("/api/register-device").empty());

    stored.credentials.preload("broken token");
    service.expectToken(service.issuedToken);
    EXPECT_EQ(dictateAndWait(recording()), DictationResult(service.defaultText));
    EXPECT_EQ(service.received("/api/register-device").size(), 1u);
    EXPECT_EQ(ConfigStore::deviceToken(), service.issuedToken);
    EXPECT_EQ(service.problems(), std::vector<std::string> {});
}

TEST_F(VoiceAPITest, SendsTheVocabularyOnlyWhenThereIsOneAndTheModeUnchanged)
{
    useStoredToken();
    struct Case {
        std::vector<VocabEntry> vocab;
        std::string mode;
    };
    std::vector<Case> cases {
        { {}, "plain" },
        { { { "VESKARO", { "ベスカロ", "べすかろ" } }, { "議事録", {} } }, "minutes" },
        { { { "\"引用\"\\", { "いん\nよう" } } }, "a mode we do not know" },
    };
    for (std::size_t size : { 3000u, 3001u, 3002u }) {
        auto& c = cases[size - 3000];
        auto audio = recording(size);
        service.expectAudio(audio.data);
        EXPECT_EQ(dictateAndWait(audio, c.mode, c.vocab), DictationResult(service.defaultText));
        auto sent = service.received("/api/dictate").back();
        EXPECT_EQ(sent.mode, c.mode);
        if (c.vocab.empty())
            EXPECT_FALSE(sent.vocab) << "no \"vocab\" member for an empty vocabulary";
        else
            EXPECT_EQ(sent.vocab, c.vocab);
    }
    EXPECT_EQ(service.problems(), std::vector<std::string> {});
}

TEST_F(VoiceAPITest, EveryAnswerEndsInOneCompletionWithItsMessage)
{
    useStoredToken();
    const std::string notJson = "<html>Bad Gateway</html>";
    struct Case {
        const char* name;
        std::vector<ScriptedAnswer> script;
        DictationResult expected;
        std::size_t attempts;
    };
    std::vector<Case> cases {
        { "503 then text", { ScriptedAnswer::json(503, "{}"), ScriptedAnswer::text("二度目で届いた。") },
            std::string("二度目で届いた。"), 2 },
        { "503 twice, not JSON", { ScriptedAnswer::json(503, notJson), ScriptedAnswer::json(503, notJson) },
            VoiceError { fallback, "音声処理の応答 HTTP 503・JSON解析不可" }, 2 },
        { "502 then 504",
            { ScriptedAnswer::json(502, "{}"), ScriptedAnswer::json(504, R"({"message":"混雑しています。"})") },
            VoiceError { "混雑しています。", "音声処理の応答 HTTP 504・JSON解析済み" }, 2 },
        { "empty text", { ScriptedAnswer::text("") }, VoiceError { fallback, "音声処理の応答 HTTP 200・JSON解析済み" },
            1 },
        { "400 with message", { ScriptedAnswer::json(400, R"({"message":"音声が短すぎます。"})") },
            VoiceError { "音声が短すぎます。", "音声処理の応答 HTTP 400・JSON解析済み" }, 1 },
        { "500 is not retried", { ScriptedAnswer::json(500, "{}") },
            VoiceError { fallback, "音声処理の応答 HTTP 500・JSON解析済み" }, 1 },
        { "text of another type", { ScriptedAnswer::json(200, R"({"text":5,"message":"x"})") },
            VoiceError { fallback, "音声処理の応答 HTTP 200・JSON解析不可" }, 1 },
        { "null text with message", { ScriptedAnswer::json(200, R"({"text":null,"message":"無音でした。"})") },
            VoiceError { "無音でした。", "音声処理の応答 HTTP 200・JSON解析済み" }, 1 },
        { "redirect", { ScriptedAnswer::json(302, "") },
            VoiceError { fallback, "音声処理の応答 HTTP 302・JSON解析不可" }, 1 },
        { "connection closed", { ScriptedAnswer::closeMidAnswer() },
            VoiceError { "通信に失敗しました：ネットワーク接続が切れました。", "通信エラー -1005" }, 1 },
        { "time-out", { ScriptedAnswer::stall() },
            VoiceError { "通信に失敗しました：要求がタイムアウトしました。", "通信エラー -1001" }, 1 },
        { "huge body", { ScriptedAnswer::json(200, R"({"text":")" + std::string(3u << 20, 'a') + R"("})") },
            VoiceError { "通信に失敗しました：応答のサイズが上限を超えました。", "通信エラー -1103" }, 1 },
    };
    std::size_t sentBefore = 0;
    for (auto& c : cases) {
        for (auto& answer : c.script)
            service.script("/api/dictate", answer);
        double start = loop.uptime();
        EXPECT_EQ(dictateAndWait(recording()), c.expected) << c.name;
        auto sent = probe.sent("/api/dictate");
        EXPECT_EQ(sent.size() - sentBefore, c.attempts) << c.name;
        if (c.attempts == 2) {
            EXPECT_GE(sent.back().uptime - start, 1.5) << c.name << ": the retry waits 1.5 s";
        }
        sentBefore = sent.size();
    }
    EXPECT_EQ(service.problems(), std::vector<std::string> {});
}

TEST_F(VoiceAPITest, AnUnreachableServiceIsTriedTwiceThenReported)
{
    ConfigStore::setDeviceToken("stored-token");
    struct Case {
        std::string base;
        VoiceError expected;
    };
    std::vector<Case> cases {
        { "http://127.0.0.1:" + std::to_string(test::unusedLoopbackPort()),
            { "通信に失敗しました：サーバに接続できませんでした。", "通信エラー -1004" } },
        // A TLS handshake with the plain-HTTP service fails.
        { "https" + service.baseUrl().substr(4),
            { "通信に失敗しました：SSLエラーが起きたため、サーバへのセキュリティ保護された接続を確立できません。",
                "通信エラー -1200" } },
    };
    std::size_t sentBefore = 0;
    for (auto& c : cases) {
        setApiBase(c.base);
        EXPECT_EQ(dictateAndWait(recording()), DictationResult(c.expected)) << c.base;
        auto sent = probe.sent("/api/dictate");
        ASSERT_EQ(sent.size() - sentBefore, 2u) << c.base;
        auto& first = sent[sentBefore];
        auto& retry = sent[sentBefore + 1];
        EXPECT_GE(retry.uptime - first.uptime, 1.5) << c.base;
        EXPECT_EQ(first.request.body, retry.request.body) << "the retry sends the very same body";
        EXPECT_EQ(first.request.headers, retry.request.headers);
        EXPECT_EQ(first.request.timeout, retry.request.timeout);
        sentBefore = sent.size();
    }
    EXPECT_TRUE(service.received("/api/dictate").empty());
}

TEST_F(VoiceAPITest, ARecordingOverTheLimitFailsAtOnceAndSendsNothing)
{
    useStoredToken();
    bool completedInsideTheCall = false;
    std::optional<DictationResult> result;
    VoiceAPI::dictate(recording(4'500'001), "plain", {}, [&](DictationResult answer) {
        result = std::move(answer);
        completedInsideTheCall = true;
    });
    EXPECT_TRUE(completedInsideTheCall);
    EXPECT_EQ(result, DictationResult(VoiceError { tooLarge, std::nullopt }));
    loop.runUntilIdle();
    EXPECT_TRUE(probe.sent().empty());

    // Checking six megabytes of JSON takes the sanitized service a while.
    probe.timeoutCap.reset();
    auto largest = recording(4'500'000, 600);
    service.expectAudio(largest.data);
    EXPECT_EQ(dictateAndWait(largest), DictationResult(service.defaultText));
    EXPECT_EQ(probe.sent("/api/dictate")[0].request.timeout, 300);
    EXPECT_EQ(service.problems(), std::vector<std::string> {});
}

TEST_F(VoiceAPITest, TheWarmUpOpensTheConnectionTheDictationThenUses)
{
    stored.mainThreadReads.count = 0;
    VoiceAPI::prepareConnection();
    EXPECT_EQ(stored.mainThreadReads.count, 0) << "the token is looked at on the registration queue";
    ASSERT_TRUE(loop.waitUntil([&] { return ConfigStore::deviceToken().has_value(); }, 30));
    EXPECT_TRUE(service.received("/health").empty()) << "without a token the warm-up registers instead";

    service.expectToken(service.issuedToken);
    std::size_t before = probe.completed();
    stored.mainThreadReads.count = 0;
    VoiceAPI::prepareConnection();
    EXPECT_EQ(stored.mainThreadReads.count, 0);
    ASSERT_TRUE(loop.waitUntil([&] { return probe.completed() == before + 1; }, 30));
    EXPECT_EQ(dictateAndWait(recording()), DictationResult(service.defaultText));

    auto health = probe.sent("/health");
    ASSERT_EQ(health.size(), 1u);
    EXPECT_EQ(health[0].request.method, "GET");
    EXPECT_EQ(health[0].request.timeout, 5);
    EXPECT_EQ(health[0].request.cachePolicy, platform::CachePolicy::reloadIgnoringLocalCacheData);
    EXPECT_EQ(service.received("/health")[0].remotePort, service.received("/api/dictate")[0].remotePort)
        << "the dictation must reuse the warmed-up connection";
    EXPECT_EQ(service.problems(), std::vector<std::string> {});
}

} // namespace
