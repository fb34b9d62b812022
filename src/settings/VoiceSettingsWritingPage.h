#pragma once

#include "settings/VoiceSettingsModel.h"

#include <QAbstractButton>
#include <QWidget>

#include <string>
#include <string_view>
#include <vector>

class QLabel;

namespace veskaro {

namespace ui {
class SelectableText;
}

// The description and the sample output of a writing mode, by its key.
namespace VoiceSettingsWriting {
std::string_view description(const std::string& key);
std::string_view sample(const std::string& key);
inline constexpr std::string_view spoken = "明日の打ち合わせは15時です。資料を先に送ってください。";
} // namespace VoiceSettingsWriting

// One writing mode to choose: ring, label, description and, when chosen, "選択中".
class VoiceSettingsModeOption : public QAbstractButton {
    Q_OBJECT

public:
    VoiceSettingsModeOption(std::string key, const QString& label, QWidget* parent = nullptr);

    const std::string& key() const { return key_; }
    void setChosen(bool chosen);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return { 200, sizeHint().height() }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string key_;
    QString description_;
    bool chosen_ = false;
};

// The writing section: the modes to choose from and a sample of what the chosen one makes.
class VoiceSettingsWritingPage : public QWidget {
    Q_OBJECT

public:
    explicit VoiceSettingsWritingPage(VoiceSettingsModel& model, QWidget* parent = nullptr);
    ~VoiceSettingsWritingPage() override;

    const std::vector<VoiceSettingsModeOption*>& options() const { return options_; }

private:
    void follow();

    VoiceSettingsModel& model_;
    VoiceSettingsModel::ObserverToken token_;
    std::vector<VoiceSettingsModeOption*> options_;
    QLabel* outputHeading_;
    ui::SelectableText* output_;
};

} // namespace veskaro
