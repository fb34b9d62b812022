#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veskaro {

namespace platform {
class UserDefaults;
}

struct KeyBindings;

// The stored settings of the application: every read goes to the store, every write is stored at once.
// Missing and ill-typed values read as their defaults. Usable from any thread.
//
// The setters of the settings a user changes answer whether the value was stored durably (a full disk
// or a read-only folder says no). A value that was not still holds for this run, and the handler set
// with setWriteFailureHandler hears of it, with the key, on the thread that wrote.
namespace ConfigStore {

void setWriteFailureHandler(std::function<void(const std::string& key)> handler);
// What the user is told when the setting under `key` could not be stored.
std::string writeFailureMessage(const std::string& key);

// The application's user defaults (the installed platform implementation).
platform::UserDefaults& defaults();

// In the credential store; a token left in the user defaults by an older installation is moved there.
// A stored token that isAcceptableDeviceToken refuses reads as absent; setting one stores nothing.
std::optional<std::string> deviceToken();
void setDeviceToken(const std::optional<std::string>& token);
// The token travels in a request header: non-empty, printable ASCII without blanks.
bool isAcceptableDeviceToken(std::string_view token);

std::string mode();
bool setMode(const std::string& key);

// Defined with the key model (src/keys), which owns the stored JSON form.
KeyBindings keyBindings();
bool setKeyBindings(const KeyBindings& bindings);
// The raw value under "key_bindings" by the data reading: absent when missing or not data.
std::optional<std::vector<std::uint8_t>> keyBindingsData();
// Stores the bytes as data; none removes the key.
bool setKeyBindingsData(const std::optional<std::vector<std::uint8_t>>& data);

std::string vocabText();
bool setVocabText(const std::string& text);

bool showFloatingBar();
bool setShowFloatingBar(bool shown);

bool playSounds();
bool setPlaySounds(bool enabled);

long long onboardingVersion();
bool setOnboardingVersion(long long version);

} // namespace ConfigStore

} // namespace veskaro
