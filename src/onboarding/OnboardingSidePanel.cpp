#include "onboarding/OnboardingSidePanel.h"

#include "app/InputAccess.h"
#include "keys/KeyboardSettings.h"
#include "onboarding/OnboardingFlow.h"
#include "onboarding/OnboardingStepPanels.h"
#include "onboarding/StageMotion.h"
#include "platform/Bundles.h"
#include "settings/VoiceSettingsButtons.h"
#include "settings/VoiceSettingsMark.h"
#include "settings/VoiceSettingsTheme.h"
#include "ui/Accessibility.h"
#include "ui/Labels.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace veskaro {

namespace VT = VoiceSettingsTheme;
using S = OnboardingStep;
using Mic = platform::MicrophoneAuthorization;

OnboardingPrimaryButton::OnboardingPrimaryButton(QWidget* parent)
    : QPushButton(parent)
{
    setFont(stageFont(13, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

QSize OnboardingPrimaryButton::sizeHint() const
{
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
    return { text.width() + 40, std::max(36, text.height()) };
}

void OnboardingPrimaryButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double level = !isEnabled() ? 0.72 : isDown() ? 0.25 : 0.1;
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(level));
    const QRectF face = rect();
    painter.drawRoundedRect(face, face.height() / 2, face.height() / 2);
    painter.setPen(isEnabled() ? QColor(Qt::white) : QColor::fromRgbF(1, 1, 1, 0.85f));
    painter.drawText(face, Qt::AlignCenter, text());
}

struct OnboardingProgress::Capsule {
    OnboardingStep step;
    StageTween width;
    StageTween fill; // 0 ahead (grey), 1 behind (blue), 2 current (ink)
};

OnboardingProgress::OnboardingProgress(OnboardingModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , frames_([this] { tick(); })
{
    refresh(false);
}

OnboardingProgress::~OnboardingProgress() = default;

void OnboardingProgress::refresh(bool animated)
{
    const OnboardingStatus status = model_.status();
    const std::vector<S> visible = OnboardingFlow::visibleSteps(status);
    const S step = model_.step();
    bool sameSteps = visible.size() == capsules_.size();
    for (std::size_t i = 0; sameSteps && i < visible.size(); ++i)
        sameSteps = capsules_[i].step == visible[i];
    if (!sameSteps) {
        capsules_.clear();
        for (S each : visible)
            capsules_.push_back(
                { each, StageTween(8, 0.2, QEasingCurve::InOutQuad), StageTween(0, 0.2, QEasingCurve::InOutQuad) });
        animated = false;
    }
    for (Capsule& capsule : capsules_) {
        const bool current = capsule.step == step;
        capsule.width.retarget(current ? 22 : 8, animated);
        capsule.fill.retarget(current ? 2 : rawValue(capsule.step) < rawValue(step) ? 1 : 0, animated);
    }
    // A step the list leaves out (the globe key once fn is no longer bound) counts as the first.
    const auto found = std::find(visible.begin(), visible.end(), step);
    const std::size_t position = (found == visible.end() ? 0 : std::size_t(found - visible.begin())) + 1;
    const QString count = QString::number(visible.size());
    const QString shown = QString::number(position);
    const QString name = qtext(label(step));
    text_ = step == S::done ? QStringLiteral("完了") : shown + QStringLiteral(" / ") + count + QChar(0x3000) + name;
    setAccessibleName(step == S::done ? QStringLiteral("完了")
                                      : count + QStringLiteral("のうち") + shown + QStringLiteral("番目、") + name);
    updateGeometry();
    update();
    if (moving() && onScreen(this))
        frames_.start();
}

bool OnboardingProgress::moving() const
{
    return std::any_of(capsules_.begin(), capsules_.end(),
        [](const Capsule& capsule) { return capsule.width.moving() || capsule.fill.moving(); });
}

// The last tick draws the capsules where they come to rest; a hidden or minimised panel draws nothing.
void OnboardingProgress::tick()
{
    update();
    if (!moving() || !onScreen(this))
        frames_.stop();
}

void OnboardingProgress::hideEvent(QHideEvent* event)
{
    frames_.stop();
    QWidget::hideEvent(event);
}

QSize OnboardingProgress::sizeHint() const
{
    const double capsules = 6.0 * capsules_.size() + 22 + 8.0 * std::max<std::size_t>(capsules_.size(), 1);
    return { int(capsules + 6 + QFontMetrics(stageFont(11)).horizontalAdvance(text_)) + 4,
        QFontMetrics(stageFont(11)).height() };
}

void OnboardingProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    double x = 0;
    const double middle = height() / 2.0;
    for (const Capsule& capsule : capsules_) {
        const double w = capsule.width.value();
        const double f = capsule.fill.value();
        const QColor grey = black(0.1);
        const QColor colours[] = { grey, VT::blue(), VT::ink() };
        const int lower = std::min(int(f), 1);
        const double t = f - lower;
        const QColor& a = colours[lower];
        const QColor& b = colours[lower + 1];
        auto mix = [t](float p, float q) { return float(p + (q - p) * t); };
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()),
            mix(a.blueF(), b.blueF()), mix(a.alphaF(), b.alphaF())));
        painter.drawRoundedRect(QRectF(x, middle - 3, w, 6), 3, 3);
        x += w + 6;
    }
    painter.setFont(stageFont(11));
    painter.setPen(VT::muted());
    painter.drawText(QRectF(x + 6, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

OnboardingSidePanel::OnboardingSidePanel(OnboardingModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(34, 46, 34, 26);
    column->setSpacing(0);

    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(10);
    auto* mark = new VoiceSettingsMark;
    mark->setFixedSize(26, 26);
    headerRow->addWidget(mark);
    headerRow->addWidget(ui::plainLabel(QStringLiteral("VESKARO Voice"), stageFont(14, QFont::DemiBold), VT::ink()));
    headerRow->addStretch(1);
    column->addWidget(header);

    column->addSpacing(30);
    progress_ = new OnboardingProgress(model, this);
    column->addWidget(progress_);
    column->addSpacing(22);
    panelHost_ = new QWidget;
    auto* hostLayout = new QVBoxLayout(panelHost_);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(panelHost_);
    column->addStretch(1);
    column->addSpacing(12);

    auto* navigation = new QWidget;
    auto* row = new QHBoxLayout(navigation);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    back_ = new VoiceSettingsTextButton(QStringLiteral("戻る"), stageFont(12), VT::muted());
    later_ = new VoiceSettingsSubtleButton(QStringLiteral("あとで"));
    primary_ = new OnboardingPrimaryButton;
    row->addWidget(back_);
    row->addStretch(1);
    row->addWidget(later_);
    row->addWidget(primary_);
    column->addWidget(navigation);
    connect(back_, &QPushButton::clicked, this, [this] { model_.goBack(); });
    connect(later_, &QPushButton::clicked, this, [this] { model_.goNext(); });
    connect(primary_, &QPushButton::clicked, this, [this] { pressPrimary(); });

    observer_ = model_.observe([this](OnboardingModel::Field field) { changed(field); });
    showStep();
}

OnboardingSidePanel::~OnboardingSidePanel() { model_.unobserve(observer_); }

const QString& OnboardingSidePanel::appName()
{
    static const QString name = [] {
        if (platform::Installed<platform::Bundles>::available()) {
            const platform::PropertyList info = platform::bundles().mainInfoDictionary();
            if (auto found = info.find("CFBundleDisplayName"); found != info.end())
                return qtext(found->second);
        }
        return QStringLiteral("VESKARO Voice");
    }();
    return name;
}

void OnboardingSidePanel::changed(OnboardingModel::Field field)
{
    if (field == OnboardingModel::Field::practiceArrivedAt)
        return;
    if (field == OnboardingModel::Field::step) {
        showStep();
        return;
    }
    progress_->refresh(true);
    panel_->refresh();
    refreshNavigation();
}

void OnboardingSidePanel::showStep()
{
    delete panel_;
    panel_ = OnboardingStepPanel::make(model_.step(), model_);
    panelHost_->layout()->addWidget(panel_);
    progress_->refresh(true);
    refreshNavigation();
}

void OnboardingSidePanel::refreshNavigation()
{
    const S step = model_.step();
    const bool can = model_.canContinue();
    back_->setVisible(step != S::welcome && step != S::done);
    const bool waits = step == S::microphone || step == S::accessibility || step == S::globeKey || step == S::practice;
    later_->setVisible(waits && !can);
    QString title = QStringLiteral("次へ");
    switch (step) {
    case S::welcome:
        title = QStringLiteral("はじめる");
        break;
    case S::microphone:
        if (!can)
            title = model_.microphone() == Mic::notDetermined ? QStringLiteral("マイクを許可する")
                                                              : QStringLiteral("システム設定を開く");
        break;
    case S::accessibility:
        if (!can)
            title = QStringLiteral("システム設定を開く");
        break;
    case S::globeKey:
        if (!can)
            title = QStringLiteral("キーボード設定を開く");
        break;
    case S::done:
        title = QStringLiteral("使いはじめる");
        break;
    case S::keys:
    case S::practice:
        break;
    }
    primary_->setText(title);
    primary_->setEnabled(step != S::practice || can);
    primary_->updateGeometry();
}

void OnboardingSidePanel::pressPrimary()
{
    // What the press does follows the state at the moment of the press.
    const S step = model_.step();
    const bool can = model_.canContinue();
    if (step == S::done) {
        model_.finish();
    } else if (step == S::microphone && !can) {
        model_.requestMicrophone();
    } else if (step == S::accessibility && !can) {
        InputAccess::openAccessibilitySettings();
    } else if (step == S::globeKey && !can) {
        KeyboardSettings::open();
    } else if (step != S::practice || can) {
        model_.goNext();
    }
}

} // namespace veskaro
