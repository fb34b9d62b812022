#pragma once

#include "ui/RoundedBox.h"

class QVBoxLayout;

namespace veskaro {

// The white card with a rounded outline that groups rows; as wide as its container.
class VoiceSettingsCard : public ui::RoundedBox {
    Q_OBJECT

public:
    explicit VoiceSettingsCard(QWidget* parent = nullptr);

    void add(QWidget* item);
    // Removes and deletes every item.
    void clear();
    QVBoxLayout* content() const { return content_; }

private:
    QVBoxLayout* content_;
};

// The hairline between two rows of a card, inset 16 on both sides.
class VoiceSettingsSeparator : public QWidget {
    Q_OBJECT

public:
    explicit VoiceSettingsSeparator(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace veskaro
