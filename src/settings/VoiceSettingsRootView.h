#pragma once

#include "settings/VoiceSettingsModel.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QLabel;
class QMessageBox;
class QScrollArea;
class QStackedWidget;

namespace veskaro {

class VoiceSettingsDictionaryPage;
class VoiceSettingsHelpPage;
class VoiceSettingsKeyRecorder;
class VoiceSettingsSettingsPage;
class VoiceSettingsSheetHost;
class VoiceSettingsSidebar;
class VoiceSettingsVocabEditor;
class VoiceSettingsWritingPage;

// The content of the settings window: the sidebar beside the detail pane with the section's title,
// subtitle and page. It presents the two sheets and the two alerts while the model's fields ask for
// them, and clears the field when one closes. Main thread only.
class VoiceSettingsRootView : public QWidget {
public:
    explicit VoiceSettingsRootView(VoiceSettingsModel& model, QWidget* parent = nullptr);
    ~VoiceSettingsRootView() override;

    // The window went off screen: a key recorder stops and gives the keys back, keeping its request.
    void windowHidden();
    // The window is on screen again: a request still open gets a fresh recorder.
    void windowShown();

    VoiceSettingsSidebar* sidebar() const { return sidebar_; }
    QLabel* detailTitle() const { return title_; }
    QLabel* detailSubtitle() const { return subtitle_; }
    QScrollArea* scrollArea(VoiceSettingsSection section) const;
    VoiceSettingsSettingsPage* settingsPage() const { return settings_; }
    VoiceSettingsDictionaryPage* dictionaryPage() const { return dictionary_; }
    VoiceSettingsWritingPage* writingPage() const { return writing_; }
    VoiceSettingsHelpPage* helpPage() const { return help_; }
    VoiceSettingsKeyRecorder* keyRecorder() const;
    VoiceSettingsVocabEditor* vocabEditor() const;
    QMessageBox* alert() const;

private:
    void follow(VoiceSettingsModel::Field field);
    void followSection();
    void followSheets();
    void followAlerts();
    void presentRecorder();
    void presentEditor();
    void closeSheet();

    VoiceSettingsModel& model_;
    VoiceSettingsModel::ObserverToken token_;
    QWidget* content_;
    VoiceSettingsSidebar* sidebar_;
    QLabel* title_;
    QLabel* subtitle_;
    QStackedWidget* pages_;
    std::array<QScrollArea*, 4> scrolls_ {};
    VoiceSettingsSettingsPage* settings_;
    VoiceSettingsDictionaryPage* dictionary_;
    VoiceSettingsWritingPage* writing_;
    VoiceSettingsHelpPage* help_;
    VoiceSettingsSheetHost* sheets_;
    QPointer<VoiceSettingsKeyRecorder> recorder_;
    QPointer<VoiceSettingsVocabEditor> editor_;
    QPointer<QMessageBox> alert_;
    enum class Alert { none, deletion, error } alertKind_ = Alert::none;
    bool onScreen_ = true;
};

} // namespace veskaro
