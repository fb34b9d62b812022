#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace veskaro {

// The sections of the settings window, in sidebar order.
enum class VoiceSettingsSection {
    settings,
    dictionary,
    writing,
    help,
};

inline constexpr std::array<VoiceSettingsSection, 4> allVoiceSettingsSections {
    VoiceSettingsSection::settings,
    VoiceSettingsSection::dictionary,
    VoiceSettingsSection::writing,
    VoiceSettingsSection::help,
};

// "settings", "dictionary", "writing", "help"; also the section's id.
std::string_view rawValue(VoiceSettingsSection section);
// The section whose raw value is exactly the text; none for any other text.
std::optional<VoiceSettingsSection> voiceSettingsSection(std::string_view rawValue);
std::string_view title(VoiceSettingsSection section);
// A system symbol name.
std::string_view symbol(VoiceSettingsSection section);
std::string_view subtitle(VoiceSettingsSection section);

} // namespace veskaro
