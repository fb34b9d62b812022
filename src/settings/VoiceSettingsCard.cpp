#include "settings/VoiceSettingsCard.h"

#include "settings/VoiceSettingsTheme.h"
#include "ui/Accessibility.h"

#include <QPainter>
#include <QVBoxLayout>

namespace veskaro {

VoiceSettingsCard::VoiceSettingsCard(QWidget* parent)
    : ui::RoundedBox(parent, 8)
    , content_(new QVBoxLayout(this))
{
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void VoiceSettingsCard::add(QWidget* item) { content_->addWidget(item); }

void VoiceSettingsCard::clear()
{
    while (QLayoutItem* item = content_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

VoiceSettingsSeparator::VoiceSettingsSeparator(QWidget* parent)
    : QWidget(parent)
{
    ui::markDecorative(this);
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void VoiceSettingsSeparator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect().adjusted(16, 0, -16, 0), VoiceSettingsTheme::line());
}

} // namespace veskaro
