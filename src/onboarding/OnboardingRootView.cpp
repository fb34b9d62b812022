#include "onboarding/OnboardingRootView.h"

#include "onboarding/AccessibilityStage.h"
#include "onboarding/DemoStageView.h"
#include "onboarding/DoneStage.h"
#include "onboarding/GlobeKeyStage.h"
#include "onboarding/MicrophoneStage.h"
#include "onboarding/OnboardingSidePanel.h"
#include "onboarding/PracticeStage.h"
#include "onboarding/StageMotion.h"
#include "settings/VoiceSettingsTheme.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace veskaro {

namespace VT = VoiceSettingsTheme;
using S = OnboardingStep;

namespace {

// The rounded card the stages stand on, lit from its top-leading corner.
class StageCard final : public QWidget {
public:
    StageCard() { new QVBoxLayout(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient light(face.topLeft(), face.bottomRight());
        light.setColorAt(0, QColor::fromRgbF(0.925f, 0.955f, 0.995f));
        light.setColorAt(1, QColor::fromRgbF(0.965f, 0.968f, 0.978f));
        painter.setBrush(light);
        painter.setPen(QPen(VT::line(), 1));
        painter.drawRoundedRect(face, 18, 18);
    }
};

} // namespace

OnboardingRootView::OnboardingRootView(OnboardingModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setPalette(VT::palette());
    setAutoFillBackground(false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 18, 0);
    row->setSpacing(0);
    side_ = new OnboardingSidePanel(model, this);
    row->addWidget(side_);
    auto* cardColumn = new QVBoxLayout;
    cardColumn->setContentsMargins(0, 18, 0, 18);
    card_ = new StageCard;
    card_->layout()->setContentsMargins(0, 0, 0, 0);
    cardColumn->addWidget(card_);
    row->addLayout(cardColumn, 1);
    observer_ = model_.observe([this](OnboardingModel::Field) { showStage(); });
    showStage();
}

OnboardingRootView::~OnboardingRootView() { model_.unobserve(observer_); }

void OnboardingRootView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), VT::background());
}

OnboardingRootView::StageKey OnboardingRootView::stageKey() const
{
    const S step = model_.step();
    switch (step) {
    case S::microphone:
        return { step, model_.microphone() == platform::MicrophoneAuthorization::authorized };
    case S::accessibility:
        return { step, model_.accessibilityTrusted() };
    case S::globeKey:
        return { step, model_.status().globeKeyReady() };
    case S::keys:
        return { step, static_cast<int>(model_.keyDemo()) };
    case S::welcome:
    case S::practice:
    case S::done:
        break;
    }
    return { step, 0 };
}

void OnboardingRootView::showStage()
{
    const StageKey key = stageKey();
    if (shown_ == key)
        return;
    // The same step's stage with its permission now in place (or lost again) fades in.
    const bool swap = shown_ && shown_->step == key.step;
    shown_ = key;
    delete stage_;
    switch (key.step) {
    case S::welcome:
        stage_ = new DemoStageView(DemoScenario::holdToTalk, model_);
        break;
    case S::microphone:
        stage_ = new MicrophoneStage(key.detail != 0);
        break;
    case S::accessibility:
        stage_ = new AccessibilityStage(key.detail != 0);
        break;
    case S::globeKey:
        stage_ = new GlobeKeyStage(key.detail != 0);
        break;
    case S::keys:
        stage_ = new DemoStageView(model_.keyDemo(), model_);
        break;
    case S::practice:
        stage_ = new PracticeStage(model_);
        break;
    case S::done:
        stage_ = new DoneStage(model_);
        break;
    }
    const bool fills = key.step == S::practice || key.step == S::done;
    static_cast<QVBoxLayout*>(card_->layout())
        ->addWidget(stage_, fills ? 1 : 0, fills ? Qt::Alignment() : Qt::AlignCenter);
    if (swap)
        fadeIn(stage_);
}

} // namespace veskaro
