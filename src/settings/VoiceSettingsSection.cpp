#include "settings/VoiceSettingsSection.h"

namespace veskaro {

namespace {

struct Names {
    VoiceSettingsSection section;
    std::string_view raw;
    std::string_view title;
    std::string_view symbol;
    std::string_view subtitle;
};

constexpr std::array<Names, 4> table { {
    { VoiceSettingsSection::settings, "settings", "設定", "slider.horizontal.3", "音声入力を、自分の使いやすい形に。" },
    { VoiceSettingsSection::dictionary, "dictionary", "単語登録", "character.book.closed",
        "よく使う名前や言葉を、いつもの表記に。" },
    { VoiceSettingsSection::writing, "writing", "書き方", "text.alignleft", "話した内容に合った文章の形を選びます。" },
    { VoiceSettingsSection::help, "help", "使い方", "questionmark.circle",
        "いつものアプリで、話すだけで入力できます。" },
} };

const Names& names(VoiceSettingsSection section)
{
    for (const Names& entry : table)
        if (entry.section == section)
            return entry;
    return table.front();
}

} // namespace

std::string_view rawValue(VoiceSettingsSection section) { return names(section).raw; }

std::optional<VoiceSettingsSection> voiceSettingsSection(std::string_view raw)
{
    for (const Names& entry : table)
        if (entry.raw == raw)
            return entry.section;
    return std::nullopt;
}

std::string_view title(VoiceSettingsSection section) { return names(section).title; }

std::string_view symbol(VoiceSettingsSection section) { return names(section).symbol; }

std::string_view subtitle(VoiceSettingsSection section) { return names(section).subtitle; }

} // namespace veskaro
