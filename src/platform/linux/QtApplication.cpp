#include "platform/linux/QtApplication.h"

#include <QApplication>
#include <QLabel>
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
    // Outside text (a server's message, release notes) must never be read as markup.
    if (auto* label = box.findChild<QLabel*>("qt_msgbox_informativelabel"))
        label->setTextFormat(Qt::PlainText);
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
