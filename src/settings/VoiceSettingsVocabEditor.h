#pragma once

#include "settings/VoiceSettingsSheet.h"
#include "settings/VoiceSettingsVocab.h"

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;

namespace veskaro {

namespace ui {
class SelectableText;
}
class VoiceSettingsPrimaryButton;
class VoiceSettingsSubtleButton;

// The sheet in which one word is added or edited. It checks nothing itself: `onSave` gets the texts as
// typed and answers a message to show (the sheet stays open) or none (the sheet closes).
class VoiceSettingsVocabEditor : public VoiceSettingsSheet {
    Q_OBJECT

public:
    using Save = std::function<std::optional<std::string>(const std::string& word, const std::string& readings)>;

    VoiceSettingsVocabEditor(VoiceSettingsVocabDraft draft, Save onSave, const QString& word, const QString& readings,
        QWidget* parent = nullptr);

    // Closes the sheet: Esc, "キャンセル", or a save that answered no message.
    std::function<void()> onDismiss;

    // The preview line: the trimmed readings as typed, " → " and the trimmed word; the word alone; or the
    // request for a word.
    static QString preview(const QString& word, const QString& readings);

    void save();
    void cancel();

    const VoiceSettingsVocabDraft& draft() const { return draft_; }
    QLineEdit* wordField() const { return word_; }
    QLineEdit* readingsField() const { return readings_; }
    ui::SelectableText* previewText() const { return preview_; }
    QLabel* errorLabel() const { return error_; }

private:
    void updatePreview();

    VoiceSettingsVocabDraft draft_;
    Save onSave_;
    QLineEdit* word_;
    QLineEdit* readings_;
    ui::SelectableText* preview_;
    QLabel* error_;
};

} // namespace veskaro
