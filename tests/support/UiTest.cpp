#include "support/UiTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <cstdlib>

namespace veskaro::test {

int runUiTests(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

QImage render(QWidget& widget, QSize size, const std::string& name)
{
    widget.resize(size);
    widget.show();
    QApplication::processEvents();
    QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(QStringLiteral("renders"));
    image.save(QStringLiteral("renders/%1.png").arg(QString::fromStdString(name)));
    return image;
}

QStringList shownTexts(const QWidget& widget)
{
    QStringList texts;
    for (const QWidget* child : widget.findChildren<QWidget*>()) {
        if (child->isHidden())
            continue;
        if (auto* label = qobject_cast<const QLabel*>(child))
            texts << label->text();
        else if (auto* edit = qobject_cast<const QTextEdit*>(child))
            texts << edit->toPlainText();
        else if (auto* plain = qobject_cast<const QPlainTextEdit*>(child))
            texts << plain->toPlainText();
        else if (auto* button = qobject_cast<const QAbstractButton*>(child))
            texts << button->text();
    }
    return texts;
}

bool regionHasColour(const QImage& image, const QRect& region, const QColor& colour, int tolerance)
{
    const QRect area = region.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) <= tolerance
                && std::abs(pixel.green() - colour.green()) <= tolerance
                && std::abs(pixel.blue() - colour.blue()) <= tolerance)
                return true;
        }
    return false;
}

} // namespace veskaro::test
