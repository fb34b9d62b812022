#include "ui/Windows.h"

#include <QGuiApplication>
#include <QScreen>

namespace veskaro::ui {

void setUpDocumentWindow(QWidget* window, const char* title, QSize size, QSize minimum)
{
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
        | Qt::WindowMaximizeButtonHint);
    window->setWindowTitle(QString::fromUtf8(title));
    window->setMinimumSize(minimum);
    window->resize(size);
}

void centreOnScreen(QWidget* window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

void bringToFront(QWidget* window)
{
    // A minimised window comes back too: showing it alone leaves it an icon.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace veskaro::ui
