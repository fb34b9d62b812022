#include "ui/Shadow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace veskaro::ui {

namespace {

// One pass of a running-sum box blur over the alpha of every row (or column) of a premultiplied image.
void boxBlur(QImage& image, int radius, bool vertical)
{
    const int length = vertical ? image.height() : image.width();
    const int lines = vertical ? image.width() : image.height();
    const int window = 2 * radius + 1;
    std::vector<int> alpha(static_cast<std::size_t>(length));
    for (int line = 0; line < lines; ++line) {
        auto pixel = [&](int i) -> QRgb& {
            const int x = vertical ? line : i;
            const int y = vertical ? i : line;
            return reinterpret_cast<QRgb*>(image.scanLine(y))[x];
        };
        for (int i = 0; i < length; ++i)
            alpha[static_cast<std::size_t>(i)] = qAlpha(pixel(i));
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += i >= 0 && i < length ? alpha[static_cast<std::size_t>(i)] : 0;
        for (int i = 0; i < length; ++i) {
            const int a = sum / window;
            const QRgb colour = pixel(i);
            // The colour is uniform; scale it to the new alpha (premultiplied).
            const int oldAlpha = std::max(qAlpha(colour), 1);
            pixel(i) = a == 0
                ? 0
                : qRgba(std::min(255, qRed(colour) * a / oldAlpha), std::min(255, qGreen(colour) * a / oldAlpha),
                    std::min(255, qBlue(colour) * a / oldAlpha), a);
            const int leaving = i - radius;
            const int entering = i + radius + 1;
            sum -= leaving >= 0 ? alpha[static_cast<std::size_t>(leaving)] : 0;
            sum += entering < length ? alpha[static_cast<std::size_t>(entering)] : 0;
        }
    }
}

} // namespace

Shadow makeShadow(const QPainterPath& shape, const QColor& colour, qreal radius, qreal devicePixelRatio)
{
    // Three box passes of radius r approximate a Gaussian of deviation r; the shadow's radius is about
    // twice the deviation.
    const qreal deviation = std::max<qreal>(radius / 2, 0);
    const int passRadius = std::max(1, static_cast<int>(std::lround(deviation * devicePixelRatio)));
    const qreal margin = 3 * passRadius / devicePixelRatio + 1;
    const QRectF bounds = shape.boundingRect().adjusted(-margin, -margin, margin, margin);
    QImage image((bounds.size() * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The colour is painted opaque and its opacity applied once the shape is blurred.
    QColor solid = colour;
    solid.setAlpha(255);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(devicePixelRatio, devicePixelRatio);
        painter.translate(-bounds.topLeft());
        painter.fillPath(shape, solid);
    }
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(image, passRadius, false);
        boxBlur(image, passRadius, true);
    }
    if (colour.alpha() < 255) {
        QImage faded(image.size(), QImage::Format_ARGB32_Premultiplied);
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(colour.alphaF());
        painter.drawImage(0, 0, image);
        painter.end();
        image = faded;
    }
    image.setDevicePixelRatio(devicePixelRatio);
    return { image, bounds.topLeft() };
}

} // namespace veskaro::ui
