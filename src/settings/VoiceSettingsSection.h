#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veskaro {

enum class VoiceSettingsSection {
    settings,
    dictionary,
    writing,
    help,
};

std::string_view rawValue(VoiceSettingsSection section);
// "settings", "dictionary", "writing", "help"; none for any other text.
std::optional<VoiceSettingsSection> voiceSettingsSection(std::string_view rawValue);

} // namespace veskaro
