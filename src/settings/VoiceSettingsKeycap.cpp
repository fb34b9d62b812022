#include "settings/VoiceSettingsKeycap.h"

#include "ui/Fonts.h"

#include <QPainter>
#include <QPainterPath>

namespace veskaro {

namespace {
constexpr int padding = 10;
constexpr QSize smallest { 39, 26 };
} // namespace

VoiceSettingsKeycap::VoiceSettingsKeycap(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(ui::systemFont(11, QFont::Medium));
    setAlignment(Qt::AlignCenter);
    setContentsMargins(padding, 0, padding, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize VoiceSettingsKeycap::sizeHint() const
{
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
    return { std::max(smallest.width(), text.width() + 2 * padding), std::max(smallest.height(), text.height()) };
}

void VoiceSettingsKeycap::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath cap;
        cap.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        painter.fillPath(cap, QColor::fromRgbF(0.98f, 0.98f, 0.98f));
        painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.12f), 1));
        painter.drawPath(cap);
    }
    QLabel::paintEvent(event);
}

} // namespace veskaro
