#pragma once

#include "settings/VoiceSettingsModel.h"

#include <QAbstractButton>
#include <QWidget>

#include <array>

namespace veskaro {

// One section of the sidebar: its symbol and title, highlighted while it is the section shown.
class VoiceSettingsSidebarRow : public QAbstractButton {
    Q_OBJECT

public:
    VoiceSettingsSidebarRow(VoiceSettingsSection section, QWidget* parent = nullptr);

    VoiceSettingsSection section() const { return section_; }
    void setCurrent(bool current);
    QSize sizeHint() const override { return { 186, 38 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VoiceSettingsSection section_;
    bool current_ = false;
};

// The sidebar: the mark and the name, a row per section, and the footer.
class VoiceSettingsSidebar : public QWidget {
    Q_OBJECT

public:
    explicit VoiceSettingsSidebar(VoiceSettingsModel& model, QWidget* parent = nullptr);
    ~VoiceSettingsSidebar() override;

    VoiceSettingsSidebarRow* row(VoiceSettingsSection section) const;

private:
    void follow();

    VoiceSettingsModel& model_;
    VoiceSettingsModel::ObserverToken token_;
    std::array<VoiceSettingsSidebarRow*, 4> rows_ {};
};

} // namespace veskaro
