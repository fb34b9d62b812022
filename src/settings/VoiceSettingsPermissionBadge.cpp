#include "settings/VoiceSettingsPermissionBadge.h"

#include "settings/VoiceSettingsTheme.h"
#include "ui/Colors.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>

namespace veskaro {

VoiceSettingsPermissionBadge::VoiceSettingsPermissionBadge(bool granted, QWidget* parent)
    : QWidget(parent)
    , symbol_(ui::symbolLabel("exclamationmark.circle", 11, ui::warnColor(), this))
    , word_(ui::plainLabel(QString(), ui::systemFont(10), VoiceSettingsTheme::muted(), this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(symbol_);
    layout->addWidget(word_);
    granted_ = !granted;
    setGranted(granted);
}

void VoiceSettingsPermissionBadge::setGranted(bool granted)
{
    if (granted == granted_)
        return;
    granted_ = granted;
    symbol_->setText(ui::symbolGlyph(granted ? "checkmark.circle.fill" : "exclamationmark.circle"));
    ui::setTextColor(symbol_, granted ? ui::systemGreen() : ui::warnColor());
    word_->setText(QString::fromUtf8(granted ? "許可済み" : "未許可"));
}

} // namespace veskaro
