#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <string>

namespace veskaro::test {

// main() of a ui test binary: a QApplication around the GoogleTest run.
int runUiTests(int argc, char** argv);

// Lays the widget out at the given size and paints it into an image; also writes the image to
// renders/<name>.png in the working directory, for a look by eye.
QImage render(QWidget& widget, QSize size, const std::string& name);

// The visible texts of the labels and text views below the widget, in layout order.
QStringList shownTexts(const QWidget& widget);

// Whether some pixel of the region is within `tolerance` of the colour in every channel.
bool regionHasColour(const QImage& image, const QRect& region, const QColor& colour, int tolerance = 12);

} // namespace veskaro::test
