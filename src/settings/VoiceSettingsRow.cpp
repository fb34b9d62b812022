#include "settings/VoiceSettingsRow.h"

#include "settings/VoiceSettingsKeycap.h"
#include "settings/VoiceSettingsTheme.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace veskaro {

namespace {

QHBoxLayout* rowLayout(QWidget* row)
{
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(12);
    return layout;
}

} // namespace

VoiceSettingsRow::VoiceSettingsRow(
    const QString& title, const std::optional<QString>& subtitle, QWidget* accessory, QWidget* parent)
    : QWidget(parent)
{
    setMinimumHeight(55);
    QHBoxLayout* layout = rowLayout(this);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    title_ = ui::plainLabel(title, ui::systemFont(12, QFont::Medium), VoiceSettingsTheme::ink(), this);
    subtitle_ = ui::plainLabel(QString(), ui::systemFont(10), VoiceSettingsTheme::muted(), this);
    subtitle_->setWordWrap(true);
    column->addStretch(1);
    column->addWidget(title_);
    column->addWidget(subtitle_);
    column->addStretch(1);
    layout->addLayout(column, 1);
    if (accessory)
        layout->addWidget(accessory, 0, Qt::AlignVCenter);
    setSubtitle(subtitle);
}

void VoiceSettingsRow::setSubtitle(const std::optional<QString>& subtitle)
{
    subtitle_->setText(subtitle.value_or(QString()));
    subtitle_->setVisible(subtitle.has_value());
}

VoiceSettingsKeyRow::VoiceSettingsKeyRow(
    std::string_view symbol, const QString& title, const QString& keys, QWidget* accessory, QWidget* parent)
    : QWidget(parent)
{
    setMinimumHeight(50);
    QHBoxLayout* layout = rowLayout(this);
    QLabel* glyph = ui::symbolLabel(symbol, 13, VoiceSettingsTheme::muted(), this);
    glyph->setFixedWidth(18);
    layout->addWidget(glyph);
    layout->addWidget(ui::plainLabel(title, ui::systemFont(12, QFont::Medium), VoiceSettingsTheme::ink(), this), 1);
    keycap_ = new VoiceSettingsKeycap(QString(), this);
    layout->addWidget(keycap_);
    if (accessory)
        layout->addWidget(accessory);
    setKeys(keys);
}

void VoiceSettingsKeyRow::setKeys(const QString& keys)
{
    if (keycap_->text() == keys)
        return;
    keycap_->setText(keys);
    keycap_->setAccessibleName(QStringLiteral("キー：") + keys);
    keycap_->updateGeometry();
}

} // namespace veskaro
