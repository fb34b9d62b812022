#pragma once

#include <QLabel>

namespace veskaro {

// A key name drawn as a small light key cap: at least 39 × 26, wider for a longer name. Read by
// assistive technology as its text unless its user names it otherwise.
class VoiceSettingsKeycap : public QLabel {
    Q_OBJECT

public:
    explicit VoiceSettingsKeycap(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace veskaro
