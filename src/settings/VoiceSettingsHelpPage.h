#pragma once

#include "settings/VoiceSettingsModel.h"

#include <QWidget>

namespace veskaro {

namespace ui {
class SelectableText;
}
class VoiceSettingsRow;
class VoiceSettingsKeycap;

// The help section: the guide, the three steps, the keys worth remembering (with the user's own key
// names) and what to do when dictation does not work as expected.
class VoiceSettingsHelpPage : public QWidget {
public:
    explicit VoiceSettingsHelpPage(VoiceSettingsModel& model, QWidget* parent = nullptr);
    ~VoiceSettingsHelpPage() override;

    // One numbered step: the number, the title over the detail, and the step's symbol.
    static QWidget* helpStep(
        int number, const QString& title, ui::SelectableText* detail, std::string_view symbol, QWidget* parent);

private:
    void follow();

    VoiceSettingsModel& model_;
    VoiceSettingsModel::ObserverToken token_;
    ui::SelectableText* recordDetail_;
    VoiceSettingsKeycap* handsFreeKey_;
    QWidget* cancelRow_;
    QWidget* cancelSeparator_;
    QWidget* pasteRow_;
    QWidget* pasteSeparator_;
};

} // namespace veskaro
