#include "service/VoiceAPI.h"

#include "audio/RecordingPolicy.h"
#include "config/ConfigStore.h"
#include "config/Modes.h"
#include "platform/Dispatch.h"
#include "platform/HttpClient.h"
#include "service/DictateResponse.h"
#include "service/DictationRequest.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace veskaro::VoiceAPI {

namespace {

using platform::HttpErrorKind;
using platform::HttpRequest;
using platform::HttpResponse;

constexpr double registrationTimeout = 15;
constexpr double warmUpTimeout = 5;
constexpr double retryInterval = 1.5;
constexpr int dictationRetries = 1;
// The service answers with a short text; anything near this size is not a dictation answer.
constexpr std::size_t answerLimit = 1u << 20;
const std::string jsonContentType = "application/json; charset=utf-8";

const std::string tooLargeMessage = "録音データが大きすぎるため、送信できませんでした。短く区切って話してください。";
const std::string registrationFailedMessage = "デバイス登録に失敗しました。ネットワークをご確認ください。";

platform::DispatchQueue& registerQueue()
{
    static const std::shared_ptr<platform::DispatchQueue> queue
        = platform::dispatcher().makeSerialQueue("jp.veskaro-ai.voice.register");
    return *queue;
}

// Touched on registerQueue() only.
std::vector<RegisterCompletion>& registerWaiters()
{
    static std::vector<RegisterCompletion> waiters;
    return waiters;
}

// Any answer whose body is a JSON object with a usable text "device_token" registers the device,
// whatever its status.
std::optional<std::string> tokenIn(const HttpResponse& response)
{
    if (response.error || !response.body)
        return std::nullopt;
    auto json = nlohmann::json::parse(response.body->begin(), response.body->end(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    auto member = json.find("device_token");
    if (member == json.end() || !member->is_string())
        return std::nullopt;
    auto token = member->get<std::string>();
    if (!ConfigStore::isAcceptableDeviceToken(token))
        return std::nullopt;
    return token;
}

void handOutRegistration(std::optional<std::string> token)
{
    if (token)
        ConfigStore::setDeviceToken(token);
    auto waiting = std::exchange(registerWaiters(), {});
    for (auto& completion : waiting)
        completion(token);
}

void startRegistration()
{
    HttpRequest request;
    request.method = "POST";
    request.url = apiBase() + "/api/register-device";
    request.headers = { { "content-type", jsonContentType } };
    request.body = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t> { '{', '}' });
    request.timeout = registrationTimeout;
    request.answerTimeout = registrationTimeout;
    request.maxResponseBytes = answerLimit;
    auto& client = platform::httpClient();
    client.send(std::move(request), client.callbackQueue(), [](HttpResponse response) {
        auto token = tokenIn(response);
        registerQueue().async([token] { handOutRegistration(token); });
    });
}

// Only a host that could not be reached (or its TLS handshake) is worth a second try; a time-out
// or a lost connection may mean the service already has the recording.
bool isTransientFailure(const std::optional<platform::HttpError>& error, int status)
{
    if (error) {
        switch (error->kind) {
        case HttpErrorKind::cannotFindHost:
        case HttpErrorKind::cannotConnectToHost:
        case HttpErrorKind::dnsLookupFailed:
        case HttpErrorKind::secureConnectionFailed:
            return true;
        default:
            return false;
        }
    }
    return status == 502 || status == 503 || status == 504;
}

void sendDictation(HttpRequest request, int retriesLeft, DictationCompletion completion)
{
    auto& client = platform::httpClient();
    // The request is copied for a retry; its body is shared, not copied.
    client.send(request, client.callbackQueue(),
        [request, retriesLeft, completion = std::move(completion)](HttpResponse response) {
            int status = response.error ? 0 : response.status;
            if (retriesLeft > 0 && isTransientFailure(response.error, status)) {
                platform::globalQueue().asyncAfter(retryInterval,
                    [request, retriesLeft, completion] { sendDictation(request, retriesLeft - 1, completion); });
                return;
            }
            completion(dictationOutcome(response));
        });
}

} // namespace

void registerDeviceIfNeeded(RegisterCompletion completion)
{
    registerQueue().async([completion = std::move(completion)] {
        if (auto token = ConfigStore::deviceToken()) {
            completion(token);
            return;
        }
        auto& waiters = registerWaiters();
        waiters.push_back(completion);
        if (waiters.size() == 1)
            startRegistration();
    });
}

void prepareConnection()
{
    // Called on the main thread, which must not wait for the credential store.
    registerQueue().async([] {
        if (!ConfigStore::deviceToken()) {
            registerDeviceIfNeeded([](std::optional<std::string>) {});
            return;
        }
        HttpRequest request;
        request.url = apiBase() + "/health";
        request.cachePolicy = platform::CachePolicy::reloadIgnoringLocalCacheData;
        request.timeout = warmUpTimeout;
        request.answerTimeout = warmUpTimeout;
        request.maxResponseBytes = answerLimit;
        auto& client = platform::httpClient();
        client.send(std::move(request), client.callbackQueue(), [](HttpResponse) {});
    });
}

void dictate(RecordedAudio audio, std::string mode, std::vector<VocabEntry> vocab, DictationCompletion completion)
{
    if (!RecordingPolicy::accepts(audio.data.size())) {
        completion(VoiceError { tooLargeMessage, std::nullopt });
        return;
    }
    struct Pending {
        RecordedAudio audio;
        std::string mode;
        std::vector<VocabEntry> vocab;
        DictationCompletion completion;
    };
    auto pending = std::make_shared<Pending>(
        Pending { std::move(audio), std::move(mode), std::move(vocab), std::move(completion) });
    registerDeviceIfNeeded([pending](std::optional<std::string> token) {
        if (!token) {
            pending->completion(VoiceError { registrationFailedMessage, std::nullopt });
            return;
        }
        HttpRequest request;
        request.method = "POST";
        request.url = apiBase() + "/api/dictate";
        request.headers = { { "content-type", jsonContentType }, { "X-Device-Token", *token } };
        // The upload may take as long as bytes keep moving; the answer, once the body is out, gets
        // the same time in all (a service trickling it would keep the dictation processing for days).
        request.timeout = RecordingPolicy::requestTimeout(pending->audio.duration);
        request.answerTimeout = request.timeout;
        request.maxResponseBytes = answerLimit;
        request.body = std::make_shared<const std::vector<std::uint8_t>>(
            dictationBody(pending->audio, pending->mode, pending->vocab));
        // The encoded copy is all that is needed from here on.
        pending->audio = {};
        sendDictation(std::move(request), dictationRetries, std::move(pending->completion));
    });
}

} // namespace veskaro::VoiceAPI
