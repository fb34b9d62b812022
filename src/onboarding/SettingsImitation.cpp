#include "onboarding/SettingsImitation.h"

#include "onboarding/DemoPieces.h"

#include <QFontMetricsF>

namespace veskaro {

const QColor SettingsImitation::selectionBlue = srgb(0.2, 0.48, 0.98);

void SettingsImitation::paint(
    QPainter& painter, const QRectF& frame, const std::function<void(QPainter&, const QRectF&)>& content) const
{
    static StageShadow shadow(black(0.14), 20, QPointF(0, 8));
    paintImitationWindow(painter, frame, shadow, black(0.1), [&] {
        const QRectF sidebar(frame.left(), frame.top(), sidebarWidth, frame.height());
        painter.fillRect(sidebar, white(0.955));
        paintTrafficLights(painter, sidebar.left() + sidebarPadding, sidebar.top() + sidebarPadding + 4, 8, 5);
        const QFont font = stageFont(entrySize);
        const QFontMetricsF metrics(font);
        double y = sidebar.top() + sidebarPadding + 8 + 12 + 4;
        painter.setFont(font);
        for (const QString& item : items) {
            const QRectF entry(
                sidebar.left() + sidebarPadding, y, sidebarWidth - 2 * sidebarPadding, metrics.height() + 10);
            const bool chosen = item == selected;
            if (chosen) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(selectionBlue);
                painter.drawPath(roundedRect(entry, 5));
            }
            painter.setPen(chosen ? QColor(Qt::white) : black(0.75));
            painter.drawText(
                entry.adjusted(entryPaddingX, 0, -entryPaddingX, 0), Qt::AlignLeft | Qt::AlignVCenter, item);
            y = entry.bottom() + 4;
        }
        const QRectF pane(sidebar.right(), frame.top(), frame.right() - sidebar.right(), frame.height());
        painter.fillRect(pane, white(0.985));
        content(painter, pane);
    });
}

void paintSettingsList(QPainter& painter, const QRectF& list)
{
    painter.fillPath(roundedRect(list, 8), Qt::white);
    painter.setPen(QPen(black(0.07), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRect(list.adjusted(0.5, 0.5, -0.5, -0.5), 7.5));
}

void paintSettingsDivider(QPainter& painter, double left, double right, double y)
{
    painter.fillRect(QRectF(left, y, right - left, 1), black(0.1));
}

} // namespace veskaro
