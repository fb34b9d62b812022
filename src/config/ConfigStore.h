#pragma once

#include <cstdint>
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
// Missing and ill-typed values read as their defaults. A setter answers false when the value could not be
// stored durably (it still holds for this run). Usable from any thread.
namespace ConfigStore {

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
void setOnboardingVersion(long long version);

} // namespace ConfigStore

} // namespace veskaro
