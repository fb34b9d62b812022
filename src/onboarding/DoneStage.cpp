#include "onboarding/DoneStage.h"

#include "onboarding/OnboardingRows.h"
#include "settings/VoiceSettingsCard.h"
#include "settings/VoiceSettingsKeycap.h"
#include "settings/VoiceSettingsTheme.h"
#include "ui/Colors.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace veskaro {

namespace VT = VoiceSettingsTheme;
namespace Rows = OnboardingRows;

namespace {

// One row: its text, and the keycaps at its right end, `capSpacing` apart.
QWidget* keyRow(const QString& text, const std::vector<std::string>& caps, int capSpacing)
{
    auto* row = new QWidget;
    row->setFixedHeight(48);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(Rows::text(text, stageFont(12)));
    layout->addStretch(1);
    auto* keys = new QWidget;
    auto* keysLayout = new QHBoxLayout(keys);
    keysLayout->setContentsMargins(0, 0, 0, 0);
    keysLayout->setSpacing(capSpacing);
    for (const std::string& label : caps) {
        auto* cap = new VoiceSettingsKeycap(qtext(label));
        cap->setAccessibleName(QStringLiteral("キー：") + qtext(label));
        keysLayout->addWidget(cap);
    }
    layout->addWidget(keys);
    return row;
}

} // namespace

DoneStage::DoneStage(OnboardingModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);
    column->addStretch(1);
    column->addWidget(Rows::symbol("checkmark.circle.fill", 46, ui::successColor()), 0, Qt::AlignHCenter);
    card_ = new Rows::Box(Qt::white, VT::line(), 12, {});
    card_->setFixedWidth(400);
    column->addWidget(card_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    observer_ = model_.observe([this](OnboardingModel::Field field) {
        if (field == OnboardingModel::Field::bindings)
            refresh();
    });
    shown_.activate.clear();
    refresh();
}

DoneStage::~DoneStage() { model_.unobserve(observer_); }

void DoneStage::refresh()
{
    if (model_.bindings() == shown_ && card_->content()->count() > 0)
        return;
    shown_ = model_.bindings();
    while (QLayoutItem* item = card_->content()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    struct Role {
        const char* text;
        DemoKeyRole role;
    };
    for (Role role :
        { Role { "押している間だけ話す", DemoKeyRole::activate }, Role { "ハンズフリー", DemoKeyRole::handsFree },
            Role { "録音の取り消し", DemoKeyRole::cancel }, Role { "最後の文章を貼る", DemoKeyRole::pasteLast } }) {
        card_->content()->addWidget(keyRow(QString::fromUtf8(role.text), model_.caps(role.role), 4));
        card_->content()->addWidget(new VoiceSettingsSeparator);
    }
    card_->content()->addWidget(
        keyRow(QStringLiteral("いつでも使える予備のキー"), OnboardingModel::caps(KeyCombo::controlOptionD), 8));
}

} // namespace veskaro
