#include "settings/VoiceSettingsSection.h"

#include <array>
#include <utility>

namespace veskaro {

namespace {
constexpr std::array<std::pair<VoiceSettingsSection, std::string_view>, 4> names { {
    { VoiceSettingsSection::settings, "settings" },
    { VoiceSettingsSection::dictionary, "dictionary" },
    { VoiceSettingsSection::writing, "writing" },
    { VoiceSettingsSection::help, "help" },
} };
} // namespace

std::string_view rawValue(VoiceSettingsSection section)
{
    for (const auto& [value, name] : names)
        if (value == section)
            return name;
    return "settings";
}

std::optional<VoiceSettingsSection> voiceSettingsSection(std::string_view raw)
{
    for (const auto& [value, name] : names)
        if (name == raw)
            return value;
    return std::nullopt;
}

} // namespace veskaro
