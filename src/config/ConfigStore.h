#pragma once

#include <optional>
#include <string>

namespace veskaro {

struct KeyBindings;

// The stored settings of the application: every read goes to the store, every write is stored at once.
// Missing and ill-typed values read as their defaults. Usable from any thread.
namespace ConfigStore {

// In the credential store; a token left in the user defaults by an older installation is moved there.
std::optional<std::string> deviceToken();
void setDeviceToken(const std::optional<std::string>& token);

std::string mode();
void setMode(const std::string& key);

// Defined with the key model (src/keys), which owns the stored JSON form.
KeyBindings keyBindings();
void setKeyBindings(const KeyBindings& bindings);
// The raw "key_bindings" value (JSON text); none when missing or not text.
std::optional<std::string> keyBindingsData();
void setKeyBindingsData(const std::string& json);

std::string vocabText();
void setVocabText(const std::string& text);

bool showFloatingBar();
void setShowFloatingBar(bool shown);

bool playSounds();
void setPlaySounds(bool enabled);

long long onboardingVersion();
void setOnboardingVersion(long long version);

} // namespace ConfigStore

} // namespace veskaro
