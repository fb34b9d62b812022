#include "platform/linux/QtApplication.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace veskaro::platform::linux_impl {

void QtApplication::activate()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !(window->windowFlags() & Qt::WindowDoesNotAcceptFocus)) {
            window->raise();
            window->activateWindow();
        }
}

int QtApplication::runModalAlert(
    const std::string& message, const std::string& informativeText, const std::vector<std::string>& buttons)
{
    QMessageBox box;
    box.setWindowTitle("VESKARO Voice");
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(message));
    box.setInformativeText(QString::fromStdString(informativeText));
    std::vector<QAbstractButton*> added;
    for (const std::string& title : buttons)
        added.push_back(box.addButton(QString::fromStdString(title), QMessageBox::AcceptRole));
    box.exec();
    for (std::size_t i = 0; i < added.size(); ++i)
        if (box.clickedButton() == added[i])
            return int(i);
    return -1;
}

void QtApplication::terminate() { QApplication::quit(); }

} // namespace veskaro::platform::linux_impl
