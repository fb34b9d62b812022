#pragma once

#include <QAbstractButton>

#include <functional>

namespace veskaro {

// A small painted on/off switch. Assistive technology sees a check box named after the row it stands in.
// A click, Space or the toggle action of assistive technology tells `onToggle` the new state; its owner
// then shows the state it really has with setState (a change that did not take snaps back).
class VoiceSettingsSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit VoiceSettingsSwitch(const QString& accessibleName, QWidget* parent = nullptr);

    std::function<void(bool on)> onToggle;
    void setState(bool on);

    QSize sizeHint() const override { return { 32, 18 }; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace veskaro
