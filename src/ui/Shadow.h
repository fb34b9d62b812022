#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

namespace veskaro::ui {

// A soft shadow of a shape: the shape filled with `colour` and blurred by `radius` points (about a
// Gaussian of half that deviation). Drawn with its top left at `origin` in the shape's coordinates.
struct Shadow {
    QImage image; // in device pixels, with its device pixel ratio set
    QPointF origin;
};
Shadow makeShadow(const QPainterPath& shape, const QColor& colour, qreal radius, qreal devicePixelRatio);

} // namespace veskaro::ui
