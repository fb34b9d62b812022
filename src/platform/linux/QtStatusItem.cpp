#include "platform/linux/QtStatusItem.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

#include <map>

namespace veskaro::platform::linux_impl {

namespace {

// Symbol names → glyphs of the Material Icons font.
QChar glyphFor(const std::string& symbolName)
{
    static const std::map<std::string, char16_t> glyphs {
        { "mic.fill", 0xE029 }, // mic
        { "mic", 0xE02A }, // mic_none
        { "ellipsis.circle", 0xE5D3 }, // more_horiz
        { "checkmark.circle.fill", 0xE86C }, // check_circle
    };
    auto found = glyphs.find(symbolName);
    return QChar(found != glyphs.end() ? found->second : char16_t(0xE029));
}

QIcon symbolIcon(const std::string& symbolName, std::optional<Color> tint, bool isTemplate)
{
    QColor colour = QApplication::palette().color(QPalette::WindowText);
    if (!isTemplate && tint)
        colour = QColor::fromRgbF(float(tint->red), float(tint->green), float(tint->blue), float(tint->alpha));
    QIcon icon;
    for (int size : { 16, 22, 24, 32, 48 }) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        QFont font("Material Icons");
        font.setPixelSize(size);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(pixmap.rect(), Qt::AlignCenter, QString(glyphFor(symbolName)));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void addRows(QMenu* target, const std::vector<MenuRowPtr>& rows)
{
    for (const MenuRowPtr& row : rows) {
        if (!row || row->hidden)
            continue;
        if (row->separator) {
            target->addSeparator();
            continue;
        }
        QString title = QString::fromStdString(row->title);
        if (!row->submenu.empty()) {
            QMenu* submenu = target->addMenu(title);
            addRows(submenu, row->submenu);
            submenu->setEnabled(row->enabled);
            continue;
        }
        QAction* action = target->addAction(title);
        action->setEnabled(row->enabled);
        if (row->checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (!row->keyEquivalent.empty())
            action->setShortcut(QKeySequence(QString("Ctrl+") + QString::fromStdString(row->keyEquivalent).toUpper()));
        if (row->action)
            QObject::connect(action, &QAction::triggered, action, [callback = row->action] { callback(); });
    }
}

} // namespace

QtStatusItem::QtStatusItem()
    : tray_(std::make_unique<QSystemTrayIcon>())
    , qmenu_(std::make_unique<QMenu>())
{
    tray_->setContextMenu(qmenu_.get());
    connect(qmenu_.get(), &QMenu::aboutToShow, this, [this] {
        if (menu_ && menu_->willOpen)
            menu_->willOpen();
        rebuild();
    });
}

QtStatusItem::~QtStatusItem() = default;

// A tray icon without an image cannot show; it appears with its first image.
void QtStatusItem::setVisible(bool visible)
{
    visible_ = visible;
    if (!tray_->icon().isNull() || !visible)
        tray_->setVisible(visible);
}

void QtStatusItem::setImage(const std::string& symbolName, std::optional<Color> tint, bool isTemplate)
{
    tray_->setIcon(symbolIcon(symbolName, tint, isTemplate));
    if (visible_ && !tray_->isVisible())
        tray_->setVisible(true);
}

void QtStatusItem::setToolTip(const std::string& text) { tray_->setToolTip(QString::fromStdString(text)); }

void QtStatusItem::setMenu(std::shared_ptr<Menu> menu)
{
    menu_ = std::move(menu);
    // Later, not now: a row's own action may be what replaced the menu, and its QAction is still running.
    QTimer::singleShot(0, this, [this] { rebuild(); });
}

void QtStatusItem::rebuild()
{
    qmenu_->clear();
    if (menu_)
        addRows(qmenu_.get(), menu_->rows);
}

} // namespace veskaro::platform::linux_impl
