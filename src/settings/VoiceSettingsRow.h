#pragma once

#include <QWidget>

#include <optional>
#include <string_view>

class QLabel;

namespace veskaro {

class VoiceSettingsKeycap;

// One row of a card: the title over an optional subtitle, and a control at its end. At least 55 high;
// a long subtitle wraps and makes the row taller.
class VoiceSettingsRow : public QWidget {
    Q_OBJECT

public:
    VoiceSettingsRow(
        const QString& title, const std::optional<QString>& subtitle, QWidget* accessory, QWidget* parent = nullptr);

    void setSubtitle(const std::optional<QString>& subtitle);
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }

private:
    QLabel* title_;
    QLabel* subtitle_;
};

// One key of the key settings card: a symbol, the title, the key names as a key cap ("キー：" + names
// for assistive technology) and a control at its end. At least 50 high.
class VoiceSettingsKeyRow : public QWidget {
    Q_OBJECT

public:
    VoiceSettingsKeyRow(std::string_view symbol, const QString& title, const QString& keys, QWidget* accessory,
        QWidget* parent = nullptr);

    void setKeys(const QString& keys);
    VoiceSettingsKeycap* keycap() const { return keycap_; }

private:
    VoiceSettingsKeycap* keycap_;
};

} // namespace veskaro
