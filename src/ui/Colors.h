#pragma once

#include <QColor>
#include <QPalette>

namespace veskaro::ui {

// The bar's colour constants, which the windows use as well.
QColor accent();
QColor successColor();
QColor warnColor();
QColor errorColor();
// The system green of the light appearance.
QColor systemGreen();

// Secondary text: the palette's text colour at half strength, as the platform's secondary label colour.
QColor secondaryLabel(const QPalette& palette);

// A fixed light palette for the views that always render in the light colour scheme.
QPalette lightPalette();

} // namespace veskaro::ui
