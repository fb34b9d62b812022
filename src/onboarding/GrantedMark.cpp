#include "onboarding/GrantedMark.h"

#include "onboarding/StageMotion.h"
#include "settings/VoiceSettingsTheme.h"
#include "ui/Colors.h"
#include "ui/Labels.h"

#include <QVBoxLayout>

namespace veskaro {

GrantedMark::GrantedMark(const QString& text, QWidget* parent)
    : QWidget(parent)
    , text_(text)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(ui::symbolLabel("checkmark.circle.fill", 56, ui::successColor(), this), 0, Qt::AlignHCenter);
    auto* line = ui::plainLabel(text, stageFont(15, QFont::DemiBold), VoiceSettingsTheme::ink(), this);
    column->addWidget(line, 0, Qt::AlignHCenter);
}

} // namespace veskaro
