#pragma once

#include <QWidget>

class QVBoxLayout;

namespace veskaro {

// The frame both sheets of the settings window share: 470 wide, padded 28, on the theme's background.
class VoiceSettingsSheet : public QWidget {
    Q_OBJECT

public:
    VoiceSettingsSheet(int spacing, QWidget* parent = nullptr);

    QVBoxLayout* column() const { return column_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_;
};

} // namespace veskaro
