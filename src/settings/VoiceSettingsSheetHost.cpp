#include "settings/VoiceSettingsSheetHost.h"

#include <QEvent>
#include <QPainter>

namespace veskaro {

namespace {
constexpr int sheetTop = 40;
}

VoiceSettingsSheetHost::VoiceSettingsSheetHost(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , content_(content)
{
    hide();
    parent->installEventFilter(this);
}

void VoiceSettingsSheetHost::present(QWidget* sheet, QWidget* focus)
{
    if (sheet_)
        discard(sheet_);
    else
        focusBefore_ = window()->focusWidget();
    sheet_ = sheet;
    sheet->setParent(this);
    sheet->installEventFilter(this);
    content_->setEnabled(false);
    setGeometry(parentWidget()->rect());
    show();
    raise();
    sheet->show();
    place();
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
    else
        sheet->setFocus(Qt::OtherFocusReason);
}

void VoiceSettingsSheetHost::dismiss()
{
    if (!sheet_)
        return;
    discard(sheet_);
    sheet_ = nullptr;
    hide();
    content_->setEnabled(true);
    if (focusBefore_)
        focusBefore_->setFocus(Qt::OtherFocusReason);
}

void VoiceSettingsSheetHost::discard(QWidget* sheet)
{
    // Later, not now: the sheet may be closing itself from one of its own event handlers.
    sheet->hide();
    sheet->deleteLater();
}

void VoiceSettingsSheetHost::place()
{
    if (!sheet_)
        return;
    const QSize size = sheet_->sizeHint().expandedTo(sheet_->minimumSizeHint());
    const int height = sheet_->hasHeightForWidth() ? sheet_->heightForWidth(size.width()) : size.height();
    sheet_->setGeometry((width() - size.width()) / 2, sheetTop, size.width(), height);
}

bool VoiceSettingsSheetHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        place();
    }
    if (sheet_ && watched == sheet_ && event->type() == QEvent::LayoutRequest)
        place();
    return false;
}

void VoiceSettingsSheetHost::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.12f));
}

} // namespace veskaro
