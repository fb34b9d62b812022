#include "settings/VoiceSettingsSheet.h"

#include "settings/VoiceSettingsTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace veskaro {

namespace {
constexpr int sheetWidth = 470;
}

VoiceSettingsSheet::VoiceSettingsSheet(int spacing, QWidget* parent)
    : QWidget(parent)
    , column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(28, 28, 28, 28);
    column_->setSpacing(spacing);
    setFixedWidth(sheetWidth);
    setPalette(VoiceSettingsTheme::palette());
}

QSize VoiceSettingsSheet::sizeHint() const
{
    return { sheetWidth,
        column_->hasHeightForWidth() ? column_->totalHeightForWidth(sheetWidth) : column_->totalSizeHint().height() };
}

void VoiceSettingsSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(shape, VoiceSettingsTheme::background());
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.18f), 1));
    painter.drawPath(shape);
}

} // namespace veskaro
