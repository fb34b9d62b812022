#include "config/ConfigStore.h"

#include "platform/CredentialStore.h"
#include "platform/UserDefaults.h"

#include <algorithm>
#include <mutex>

namespace veskaro::ConfigStore {

namespace {

constexpr const char* deviceTokenKey = "device_token";
constexpr const char* modeKey = "mode";
constexpr const char* keyBindingsKey = "key_bindings";
constexpr const char* vocabTextKey = "vocab_text";
constexpr const char* showFloatingBarKey = "show_floating_bar";
constexpr const char* playSoundsKey = "play_sounds";
constexpr const char* onboardingVersionKey = "onboarding_version";

// A stored boolean reads as itself; anything else, missing included, as true.
bool booleanDefaultingToTrue(const char* key)
{
    auto value = defaults().object(key);
    if (auto* boolean = value ? std::get_if<bool>(&*value) : nullptr)
        return *boolean;
    return true;
}

std::mutex& handlerMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<void(const std::string&)>& writeFailureHandler()
{
    static std::function<void(const std::string&)> handler;
    return handler;
}

// The write's answer, told to the handler when the value was not stored.
bool stored(const char* key, bool written)
{
    if (!written) {
        std::function<void(const std::string&)> handler;
        {
            std::lock_guard lock(handlerMutex());
            handler = writeFailureHandler();
        }
        if (handler)
            handler(key);
    }
    return written;
}

std::optional<std::string> acceptable(std::optional<std::string> token)
{
    if (token && isAcceptableDeviceToken(*token))
        return token;
    return std::nullopt;
}

} // namespace

platform::UserDefaults& defaults() { return platform::userDefaults(); }

void setWriteFailureHandler(std::function<void(const std::string& key)> handler)
{
    std::lock_guard lock(handlerMutex());
    writeFailureHandler() = std::move(handler);
}

std::string writeFailureMessage(const std::string& key)
{
    const std::string check = "ディスクの空きと、設定フォルダーに書き込めるかをご確認ください";
    if (key == onboardingVersionKey)
        return "⚠️ "
               "はじめかたの案内を終えたことを保存できませんでした（次の起動でもう一度表示されます。"
            + check + "）";
    std::string name = key == modeKey ? "書き方"
        : key == keyBindingsKey       ? "キー設定"
        : key == vocabTextKey         ? "単語登録"
        : key == showFloatingBarKey   ? "フローティングバーの設定"
        : key == playSoundsKey        ? "サウンドの設定"
                                      : "設定";
    return "⚠️ " + name + "を保存できませんでした（この起動中だけ有効です。" + check + "）";
}

bool isAcceptableDeviceToken(std::string_view token)
{
    return !token.empty() && std::all_of(token.begin(), token.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

std::optional<std::string> deviceToken()
{
    auto& credentials = platform::credentialStore();
    if (auto stored = acceptable(credentials.deviceToken()))
        return stored;
    // An older installation kept the token in the user defaults; move it. The copy there goes only once
    // the credential store holds the token durably, so a token is never lost on the way.
    auto legacy = acceptable(defaults().string(deviceTokenKey));
    if (!legacy)
        return std::nullopt;
    if (credentials.setDeviceToken(*legacy) == platform::CredentialWrite::stored)
        defaults().removeObject(deviceTokenKey);
    return legacy;
}

void setDeviceToken(const std::optional<std::string>& token)
{
    auto& credentials = platform::credentialStore();
    if (!token) {
        credentials.removeDeviceToken();
        defaults().removeObject(deviceTokenKey);
        return;
    }
    if (!isAcceptableDeviceToken(*token))
        return;
    // Once the token is safely stored, no stale copy stays in the clear.
    if (credentials.setDeviceToken(*token) == platform::CredentialWrite::stored)
        defaults().removeObject(deviceTokenKey);
}

std::string mode() { return defaults().string(modeKey).value_or("plain"); }
bool setMode(const std::string& key) { return stored(modeKey, defaults().setString(modeKey, key)); }

std::optional<std::vector<std::uint8_t>> keyBindingsData() { return defaults().data(keyBindingsKey); }
bool setKeyBindingsData(const std::optional<std::vector<std::uint8_t>>& data)
{
    return stored(
        keyBindingsKey, data ? defaults().setData(keyBindingsKey, *data) : defaults().removeObject(keyBindingsKey));
}

std::string vocabText() { return defaults().string(vocabTextKey).value_or(""); }
bool setVocabText(const std::string& text) { return stored(vocabTextKey, defaults().setString(vocabTextKey, text)); }

bool showFloatingBar() { return booleanDefaultingToTrue(showFloatingBarKey); }
bool setShowFloatingBar(bool shown)
{
    return stored(showFloatingBarKey, defaults().setBool(showFloatingBarKey, shown));
}

bool playSounds() { return booleanDefaultingToTrue(playSoundsKey); }
bool setPlaySounds(bool enabled) { return stored(playSoundsKey, defaults().setBool(playSoundsKey, enabled)); }

long long onboardingVersion() { return defaults().integer(onboardingVersionKey); }
bool setOnboardingVersion(long long version)
{
    return stored(onboardingVersionKey, defaults().setInteger(onboardingVersionKey, version));
}

} // namespace veskaro::ConfigStore
