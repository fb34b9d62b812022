#pragma once

#include <QPainter>
#include <QRectF>
#include <QString>

#include <functional>
#include <vector>

namespace veskaro {

// The imitation System Settings window of the permission stages: a sidebar with the window buttons and
// its items, and a content pane drawn by the caller, clipped to the window's rounded shape with its
// outline and shadow.
struct SettingsImitation {
    QSizeF size;
    double sidebarWidth;
    double sidebarPadding;
    double entrySize; // text size of the sidebar entries
    double entryPaddingX;
    std::vector<QString> items;
    QString selected;

    // The window in `frame`; `content` paints the pane right of the sidebar into the rectangle given.
    void paint(
        QPainter& painter, const QRectF& frame, const std::function<void(QPainter&, const QRectF&)>& content) const;

    static const QColor selectionBlue;
};

// A list face: a white rounded rectangle of radius 8 with a 1 pt outline at 7 %.
void paintSettingsList(QPainter& painter, const QRectF& list);
// The thin rule between two rows of a settings list.
void paintSettingsDivider(QPainter& painter, double left, double right, double y);

} // namespace veskaro
