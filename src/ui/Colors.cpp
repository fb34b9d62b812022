#include "ui/Colors.h"

namespace veskaro::ui {

QColor accent() { return QColor::fromRgbF(0.28f, 0.56f, 1.0f); }

QColor successColor() { return QColor::fromRgbF(0.17f, 0.57f, 0.36f); }

// The system orange and red of the light appearance.
QColor warnColor() { return QColor(255, 149, 0); }

QColor errorColor() { return QColor(255, 59, 48); }

QColor systemGreen() { return QColor(52, 199, 89); }

QColor secondaryLabel(const QPalette& palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.5f);
    return color;
}

QPalette lightPalette()
{
    const QColor ink(0, 0, 0);
    const QColor window(236, 236, 236);
    QPalette palette(QColor(250, 250, 250), window);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(245, 245, 245));
    palette.setColor(QPalette::Text, ink);
    palette.setColor(QPalette::WindowText, ink);
    palette.setColor(QPalette::ButtonText, ink);
    palette.setColor(QPalette::Highlight, QColor(179, 215, 255));
    palette.setColor(QPalette::HighlightedText, ink);
    palette.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 64));
    return palette;
}

} // namespace veskaro::ui
