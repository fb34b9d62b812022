#include "settings/VoiceSettingsLayout.h"

#include "settings/VoiceSettingsCard.h"
#include "settings/VoiceSettingsTheme.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace veskaro::VoiceSettingsLayout {

QVBoxLayout* column(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(30, 0, 30, 30);
    layout->setSpacing(0);
    return layout;
}

QWidget* titledCard(const QString& title, VoiceSettingsCard* card, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(ui::plainLabel(title, ui::systemFont(11, QFont::Medium), VoiceSettingsTheme::muted(), block));
    card->setParent(block);
    layout->addWidget(card);
    return block;
}

QWidget* hintLine(const QString& text, QWidget* button, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QLabel* label = ui::plainLabel(text, ui::systemFont(11), VoiceSettingsTheme::muted(), line);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(label, 1, Qt::AlignTop);
    button->setParent(line);
    layout->addWidget(button, 0, Qt::AlignTop);
    return line;
}

} // namespace veskaro::VoiceSettingsLayout
