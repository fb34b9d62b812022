#include "settings/VoiceSettingsSwitch.h"

#include "settings/VoiceSettingsTheme.h"
#include "ui/Accessibility.h"
#include "ui/Colors.h"

#include <QPainter>
#include <QPainterPath>

namespace veskaro {

VoiceSettingsSwitch::VoiceSettingsSwitch(const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (auto toggle = onToggle)
            toggle(on);
    });
}

void VoiceSettingsSwitch::setState(bool on)
{
    if (isChecked() == on)
        return;
    // A programmatic state, not a click: nobody is asked.
    const bool blocked = blockSignals(true);
    setChecked(on);
    blockSignals(blocked);
}

void VoiceSettingsSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size(32, 18);
    const QRectF track(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, track.height() / 2, track.height() / 2);
    painter.fillPath(trackPath, isChecked() ? VoiceSettingsTheme::ink() : QColor::fromRgbF(0, 0, 0, 0.1f));
    if (!isChecked()) {
        painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.08f), 1));
        painter.drawPath(trackPath);
    }
    if (ui::showsFocus(this)) {
        QColor ring = ui::accent();
        ring.setAlphaF(0.6f);
        painter.setPen(QPen(ring, 2));
        painter.drawPath(trackPath);
    }
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    const QRectF knobRect(x, track.top() + 2, knob, knob);
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.12f), 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);
}

} // namespace veskaro
