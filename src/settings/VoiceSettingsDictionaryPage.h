#pragma once

#include "settings/VoiceSettingsModel.h"

#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;

namespace veskaro {

class VoiceSettingsCard;
class VoiceSettingsPrimaryButton;
class VoiceSettingsSymbolButton;

// The dictionary section: search and add, the count, the words with their edit and delete buttons
// (or the empty and no-match states), the warnings and the way to the plain-text window. The search
// field is never made again, so it keeps its caret while the list below it follows every keystroke.
class VoiceSettingsDictionaryPage : public QWidget {
public:
    explicit VoiceSettingsDictionaryPage(VoiceSettingsModel& model, QWidget* parent = nullptr);
    ~VoiceSettingsDictionaryPage() override;

    QLineEdit* searchField() const { return search_; }
    VoiceSettingsSymbolButton* clearButton() const { return clear_; }
    VoiceSettingsPrimaryButton* addButton() const { return add_; }
    VoiceSettingsCard* card() const { return card_; }

private:
    enum class Content { none, empty, noMatch, list };
    void follow();
    void fillCard(Content content, const std::vector<VoiceSettingsVocabRow>& rows);
    QWidget* makeRow(const VoiceSettingsVocabRow& row);
    QWidget* makeEmptyState();
    QWidget* makeNoMatchState();
    void addWord();

    VoiceSettingsModel& model_;
    VoiceSettingsModel::ObserverToken token_;
    QLineEdit* search_;
    VoiceSettingsSymbolButton* clear_;
    VoiceSettingsPrimaryButton* add_;
    QLabel* count_;
    VoiceSettingsCard* card_;
    QLabel* invalidLines_;
    QLabel* truncated_;
    QWidget* warnings_;
    Content shown_ = Content::none;
    std::vector<std::string> shownIds_;
};

} // namespace veskaro
