#pragma once

#include "settings/VoiceSettingsModel.h"

#include <QWidget>

#include <vector>

class QAction;
class QLabel;

namespace veskaro {

class VoiceSettingsCard;
class VoiceSettingsKeyRow;
class VoiceSettingsPermissionBadge;
class VoiceSettingsRow;
class VoiceSettingsSubtleButton;
class VoiceSettingsSwitch;
class VoiceSettingsSymbolButton;

// The end of one key row: the change button and the menu with "別のキーを追加" and "このキーを削除".
class VoiceSettingsKeyRowAccessory : public QWidget {
public:
    VoiceSettingsKeyRowAccessory(VoiceSettingsModel& model, KeyAction action, int index, QWidget* parent = nullptr);

    // The row's place in its action's list and how many combinations the action has.
    void update(int index, std::size_t count);
    VoiceSettingsSymbolButton* changeButton() const { return change_; }
    VoiceSettingsSymbolButton* menuButton() const { return more_; }
    QAction* addAction() const { return add_; }
    QAction* removeAction() const { return remove_; }

private:
    VoiceSettingsModel& model_;
    KeyAction action_;
    int index_;
    VoiceSettingsSymbolButton* change_;
    VoiceSettingsSymbolButton* more_;
    QAction* add_;
    QAction* remove_;
};

// The settings section: the key settings card with its hints, then the voice input, operation and
// system cards. Everything follows the model in place; only the key card's rows are made again, when
// an action gains or loses a combination.
class VoiceSettingsSettingsPage : public QWidget {
public:
    explicit VoiceSettingsSettingsPage(VoiceSettingsModel& model, QWidget* parent = nullptr);
    ~VoiceSettingsSettingsPage() override;

    VoiceSettingsCard* keyCard() const { return keyCard_; }
    const std::vector<VoiceSettingsKeyRowAccessory*>& keyAccessories() const { return accessories_; }

private:
    QWidget* makeVoiceInputCard();
    QWidget* makeOperationCard();
    QWidget* makeSystemCard();
    void follow(VoiceSettingsModel::Field field);
    void followBindings();
    void rebuildKeyRows();
    void followLive();

    VoiceSettingsModel& model_;
    VoiceSettingsModel::ObserverToken token_;
    VoiceSettingsCard* keyCard_;
    std::vector<VoiceSettingsKeyRow*> keyRows_;
    std::vector<VoiceSettingsKeyRowAccessory*> accessories_;
    std::size_t shownActivate_ = 0;
    std::size_t shownHandsFree_ = 0;
    VoiceSettingsKeyRow* pasteLastRow_ = nullptr;
    VoiceSettingsSwitch* pasteLastSwitch_ = nullptr;
    VoiceSettingsSwitch* cancelSwitch_ = nullptr;
    VoiceSettingsSubtleButton* resetButton_;
    QWidget* fnHint_;
    VoiceSettingsSwitch* barSwitch_ = nullptr;
    VoiceSettingsSwitch* soundSwitch_ = nullptr;
    VoiceSettingsRow* loginRow_ = nullptr;
    VoiceSettingsSwitch* loginSwitch_ = nullptr;
    VoiceSettingsSubtleButton* loginSettings_ = nullptr;
    VoiceSettingsPermissionBadge* accessibilityBadge_ = nullptr;
    VoiceSettingsPermissionBadge* microphoneBadge_ = nullptr;
    VoiceSettingsSubtleButton* microphoneButton_ = nullptr;
};

} // namespace veskaro
