#include "config/ConfigStore.h"
#include "keys/KeyBindings.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeUserDefaults.h"
#include "support/VirtualDispatcher.h"

#include <gtest/gtest.h>

using namespace veskaro;
using platform::Bytes;
using platform::CredentialWrite;
using platform::DefaultsValue;

namespace {

class ConfigStoreTest : public testing::Test {
protected:
    test::FakeUserDefaults defaults;
    test::FakeCredentialStore credentials;
    test::ScopedInstall<platform::UserDefaults> installDefaults { defaults };
    test::ScopedInstall<platform::CredentialStore> installCredentials { credentials };
};

struct Reading {
    const char* name;
    const char* key;
    std::optional<DefaultsValue> stored;
    std::function<bool()> readsAsExpected;
};

} // namespace

TEST_F(ConfigStoreTest, AFreshInstallationReadsEveryDefaultAndWritesNothing)
{
    EXPECT_EQ(ConfigStore::mode(), "plain");
    EXPECT_EQ(ConfigStore::vocabText(), "");
    EXPECT_TRUE(ConfigStore::showFloatingBar());
    EXPECT_TRUE(ConfigStore::playSounds());
    EXPECT_EQ(ConfigStore::onboardingVersion(), 0);
    EXPECT_EQ(ConfigStore::deviceToken(), std::nullopt);
    EXPECT_EQ(ConfigStore::keyBindingsData(), std::nullopt);
    EXPECT_EQ(defaults.size(), 0u);
    EXPECT_EQ(credentials.writeCount(), 0);
}

TEST_F(ConfigStoreTest, EachKeyReadsStoredValuesByTheRuleOfItsKind)
{
    const Bytes bytes { 0x7b, 0x7d };
    const std::vector<Reading> cases = {
        { "mode text", "mode", std::string("mail"), [] { return ConfigStore::mode() == "mail"; } },
        { "mode unknown key kept", "mode", std::string("poem"), [] { return ConfigStore::mode() == "poem"; } },
        { "mode integer as decimal", "mode", 42LL, [] { return ConfigStore::mode() == "42"; } },
        { "mode real as decimal", "mode", 1.5, [] { return ConfigStore::mode() == "1.5"; } },
        { "mode boolean", "mode", true, [] { return ConfigStore::mode() == "plain"; } },
        { "mode data", "mode", bytes, [] { return ConfigStore::mode() == "plain"; } },
        { "vocab text", "vocab_text", std::string("a\r\nb"), [] { return ConfigStore::vocabText() == "a\r\nb"; } },
        { "vocab data", "vocab_text", bytes, [] { return ConfigStore::vocabText().empty(); } },
        { "bar false", "show_floating_bar", false, [] { return !ConfigStore::showFloatingBar(); } },
        { "bar text", "show_floating_bar", std::string("false"), [] { return ConfigStore::showFloatingBar(); } },
        { "bar zero", "show_floating_bar", 0LL, [] { return ConfigStore::showFloatingBar(); } },
        { "bar data", "show_floating_bar", bytes, [] { return ConfigStore::showFloatingBar(); } },
        { "sounds false", "play_sounds", false, [] { return !ConfigStore::playSounds(); } },
        { "sounds text", "play_sounds", std::string("no"), [] { return ConfigStore::playSounds(); } },
        { "onboarding integer", "onboarding_version", 3LL, [] { return ConfigStore::onboardingVersion() == 3; } },
        { "onboarding not a number", "onboarding_version", std::string("one"),
            [] { return ConfigStore::onboardingVersion() == 0; } },
        { "onboarding numeric text", "onboarding_version", std::string(" 2 "),
            [] { return ConfigStore::onboardingVersion() == 2; } },
        { "onboarding real", "onboarding_version", 1.9, [] { return ConfigStore::onboardingVersion() == 1; } },
        { "onboarding huge real", "onboarding_version", 1e300, [] { return ConfigStore::onboardingVersion() == 0; } },
        { "onboarding boolean", "onboarding_version", true, [] { return ConfigStore::onboardingVersion() == 1; } },
        { "onboarding data", "onboarding_version", bytes, [] { return ConfigStore::onboardingVersion() == 0; } },
        { "bindings data", "key_bindings", bytes, [&] { return ConfigStore::keyBindingsData() == bytes; } },
        { "bindings text", "key_bindings", std::string("{}"), [] { return !ConfigStore::keyBindingsData(); } },
    };
    for (const auto& reading : cases) {
        defaults.removeObject(reading.key);
        if (reading.stored)
            defaults.setObject(reading.key, *reading.stored);
        EXPECT_TRUE(reading.readsAsExpected()) << reading.name;
    }
}

TEST_F(ConfigStoreTest, WritesStoreTheirKindsAndAreSeenByTheNextRead)
{
    ConfigStore::setMode("bullets");
    ConfigStore::setVocabText("ベスカロ → VESKARO\n");
    ConfigStore::setShowFloatingBar(false);
    ConfigStore::setPlaySounds(false);
    ConfigStore::setOnboardingVersion(1);
    ConfigStore::setKeyBindingsData(Bytes { 1, 2, 3 });

    EXPECT_EQ(defaults.object("mode"), DefaultsValue(std::string("bullets")));
    EXPECT_EQ(defaults.object("show_floating_bar"), DefaultsValue(false));
    EXPECT_EQ(defaults.object("onboarding_version"), DefaultsValue(1LL));
    EXPECT_EQ(defaults.object("key_bindings"), DefaultsValue(Bytes { 1, 2, 3 }));
    EXPECT_EQ(ConfigStore::vocabText(), "ベスカロ → VESKARO\n");
    EXPECT_FALSE(ConfigStore::playSounds());

    ConfigStore::setKeyBindingsData(std::nullopt);
    EXPECT_FALSE(defaults.contains("key_bindings"));
}

TEST_F(ConfigStoreTest, KeyBindingsReadAsTheDefaultsUnlessStoredAsUsableData)
{
    KeyBindings changed = KeyBindings::defaults();
    changed.pasteLastEnabled = !changed.pasteLastEnabled;
    ConfigStore::setKeyBindings(changed);
    ASSERT_TRUE(std::holds_alternative<Bytes>(*defaults.object("key_bindings")));
    EXPECT_EQ(ConfigStore::keyBindings(), changed);

    const std::string encoded = changed.encoded();
    KeyBindings unusable = changed;
    unusable.activate.clear();
    const std::vector<std::pair<const char*, DefaultsValue>> stored = {
        { "the JSON as text", encoded },
        { "data that does not decode", Bytes { 0xff, 0x00, 0x7b } },
        { "unusable bindings",
            [&] {
                const std::string json = unusable.encoded();
                return Bytes(json.begin(), json.end());
            }() },
    };
    for (const auto& [what, value] : stored) {
        defaults.setObject("key_bindings", value);
        EXPECT_EQ(ConfigStore::keyBindings(), KeyBindings::defaults()) << what;
    }
    defaults.removeObject("key_bindings");
    EXPECT_EQ(ConfigStore::keyBindings(), KeyBindings::defaults());
}

TEST_F(ConfigStoreTest, ALegacyTokenInTheDefaultsMovesToTheCredentialStore)
{
    defaults.setString("device_token", "legacy-token");

    EXPECT_EQ(ConfigStore::deviceToken(), "legacy-token");
    EXPECT_EQ(credentials.deviceToken(), "legacy-token");
    EXPECT_FALSE(defaults.contains("device_token"));

    credentials.setWriteAnswer(CredentialWrite::refused);
    EXPECT_EQ(ConfigStore::deviceToken(), "legacy-token");
    EXPECT_EQ(credentials.writeCount(), 1) << "the second read comes from the credential store";
}

TEST_F(ConfigStoreTest, ALegacyTokenStaysInTheDefaultsUntilTheCredentialStoreKeepsItDurably)
{
    defaults.setString("device_token", "legacy-token");
    for (auto answer : { CredentialWrite::refused, CredentialWrite::keptForThisRun }) {
        credentials.preload(std::nullopt);
        credentials.setWriteAnswer(answer);
        EXPECT_EQ(ConfigStore::deviceToken(), "legacy-token");
        EXPECT_TRUE(defaults.contains("device_token"));
    }
}

TEST_F(ConfigStoreTest, SettingTheTokenStoresItInTheCredentialStoreOnly)
{
    defaults.setString("device_token", "stale");
    ConfigStore::setDeviceToken("fresh");
    EXPECT_EQ(credentials.deviceToken(), "fresh");
    EXPECT_FALSE(defaults.contains("device_token")) << "no copy left in the clear";
    EXPECT_EQ(ConfigStore::deviceToken(), "fresh");

    defaults.setString("device_token", "legacy");
    ConfigStore::setDeviceToken(std::nullopt);
    EXPECT_EQ(credentials.deviceToken(), std::nullopt);
    EXPECT_FALSE(defaults.contains("device_token"));
    EXPECT_EQ(ConfigStore::deviceToken(), std::nullopt);
}

TEST_F(ConfigStoreTest, OnlyNonEmptyVisibleAsciiTokensAreAccepted)
{
    const std::vector<std::string> unacceptable
        = { "", " ", "abc def", "abc\r\nX-Evil: 1", "tab\t", "トークン", std::string("a\0b", 3) };
    for (const auto& bad : unacceptable) {
        EXPECT_FALSE(ConfigStore::isAcceptableDeviceToken(bad)) << bad;

        credentials.preload(std::nullopt);
        ConfigStore::setDeviceToken(bad);
        EXPECT_EQ(credentials.deviceToken(), std::nullopt) << "an unacceptable token is not stored";

        credentials.preload(bad);
        EXPECT_EQ(ConfigStore::deviceToken(), std::nullopt) << "a stored unacceptable token reads as absent";

        credentials.preload(std::nullopt);
        defaults.setString("device_token", bad);
        EXPECT_EQ(ConfigStore::deviceToken(), std::nullopt);
        EXPECT_EQ(credentials.deviceToken(), std::nullopt) << "an unacceptable legacy token is not moved";
    }
    EXPECT_TRUE(ConfigStore::isAcceptableDeviceToken("dev_9f8A-~!"));
}

TEST_F(ConfigStoreTest, AnUnacceptableTokenInTheCredentialStoreGivesWayToALegacyOne)
{
    credentials.preload("bad token");
    defaults.setString("device_token", "good-token");
    EXPECT_EQ(ConfigStore::deviceToken(), "good-token");
    EXPECT_EQ(credentials.deviceToken(), "good-token");
}
