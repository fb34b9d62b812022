#include "ui/RoundedBox.h"

#include <QPainter>
#include <QPainterPath>

namespace veskaro::ui {

RoundedBox::RoundedBox(QWidget* parent, qreal radius)
    : QWidget(parent)
    , radius_(radius)
{
}

void RoundedBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so that the 1-pixel outline falls on whole pixels.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, radius_, radius_);
    painter.fillPath(path, Qt::white);
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.085f), 1));
    painter.drawPath(path);
}

} // namespace veskaro::ui
