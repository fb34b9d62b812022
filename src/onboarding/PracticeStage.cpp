#include "onboarding/PracticeStage.h"

#include "bar/HUD.h"
#include "onboarding/OnboardingRows.h"
#include "onboarding/OnboardingText.h"
#include "onboarding/PracticeDemos.h"
#include "onboarding/StageClock.h"
#include "settings/VoiceSettingsButtons.h"
#include "settings/VoiceSettingsTheme.h"
#include "ui/Colors.h"
#include "ui/Labels.h"
#include "ui/SelectableText.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace veskaro {

namespace VT = VoiceSettingsTheme;
namespace Rows = OnboardingRows;
using R = PracticeTask::Result;

namespace {

constexpr int areaWidth = 420;

QVBoxLayout* stack(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

std::string newestLine(const std::string& text)
{
    const auto newline = text.rfind('\n');
    return newline == std::string::npos ? text : text.substr(newline + 1);
}

// The hint under the bar demonstration, its arrow bouncing while motion is allowed.
class HintRow final : public QWidget {
public:
    HintRow()
    {
        setFixedHeight(24);
        setAccessibleName(text());
        // Only the arrow moves.
        new StageClock(this, false, [this] { update(arrowArea()); });
    }
    static QString text() { return QStringLiteral("本物のバーは、画面のいちばん下にあります"); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QFont words = stageFont(12, QFont::Medium);
        const double textWidth = QFontMetricsF(words).horizontalAdvance(text());
        const double left = arrowLeft();
        painter.setPen(Rows::hintBlue());
        painter.setFont(ui::symbolFont(14));
        const double drop = PracticeStage::bounce(StageTime::sinceReferenceDate(), StageTime::reduceMotion());
        painter.drawText(QRectF(left, drop, 14, height()), Qt::AlignCenter, ui::symbolGlyph("arrow.down"));
        painter.setFont(words);
        painter.drawText(QRectF(left + 20, 0, textWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    double arrowLeft() const
    {
        const double textWidth = QFontMetricsF(stageFont(12, QFont::Medium)).horizontalAdvance(text());
        return (width() - (14 + 6 + textWidth)) / 2;
    }
    QRect arrowArea() const { return QRectF(arrowLeft() - 1, 0, 16, height()).toAlignedRect(); }
};

} // namespace

PracticeField::PracticeField(OnboardingModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , frames_([this] { frame(); })
{
    setMinimumHeight(120);
    auto* layout = stack(this, 0);
    layout->setContentsMargins(14, 14, 14, 14);
    text_ = new ui::SelectableText({}, stageFont(16), VT::ink(), 5);
    text_->setSelectable(false);
    text_->setAccessibleName(QStringLiteral("ここに入ります"));
    layout->addWidget(text_);
    layout->addStretch(1);
    observer_ = model_.observe([this](OnboardingModel::Field field) {
        if (field == OnboardingModel::Field::practiceText || field == OnboardingModel::Field::practiceArrivedAt)
            frame();
    });
    frame();
}

PracticeField::~PracticeField() { model_.unobserve(observer_); }

QString PracticeField::practiceText(const std::string& all, double elapsed)
{
    const auto newline = all.rfind('\n');
    const std::string earlier = newline == std::string::npos ? "" : all.substr(0, newline + 1);
    const std::string newest = newestLine(all);
    const double n = double(OnboardingText::characterCount(newest));
    const double since = std::isnan(elapsed) ? 0 : std::max(elapsed, 0.0);
    const double shown = std::min(std::trunc(n * since / typingSeconds), n);
    return qtext(earlier) + qtext(OnboardingText::leadingCharacters(newest, std::size_t(shown)));
}

bool PracticeField::caretOn(double secondsSinceReferenceDate)
{
    const double halves = std::floor(secondsSinceReferenceDate * 2);
    return !std::isfinite(halves) || std::fmod(halves, 2) == 0;
}

bool PracticeField::moves() const
{
    // The caret blinks while the field is empty; a new line types in for a moment.
    return model_.practiceText().empty() || platform::uptime() - model_.practiceArrivedAt() < typingSeconds + 0.1;
}

void PracticeField::frame()
{
    // Always on screen, so that assistive technology follows it; empty, it lets the placeholder through.
    const std::string& all = model_.practiceText();
    text_->replaceText(practiceText(all, platform::uptime() - model_.practiceArrivedAt()));
    const std::optional<bool> caret
        = all.empty() ? std::optional(caretOn(StageTime::sinceReferenceDate())) : std::nullopt;
    if (caret != shownCaret_)
        update();
    shownCaret_ = caret;
    if (onScreen(this) && moves())
        frames_.start();
    else
        frames_.stop();
}

void PracticeField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    frame();
}

void PracticeField::hideEvent(QHideEvent* event)
{
    frames_.stop();
    QWidget::hideEvent(event);
}

void PracticeField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(VT::blue(), 1.5));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    if (!model_.practiceText().empty())
        return;
    const QRectF caret(14, 14, 1.4, 18);
    painter.fillRect(caret, black(caretOn(StageTime::sinceReferenceDate()) ? 0.8 : 0));
    painter.setFont(stageFont(15));
    painter.setPen(black(0.28));
    painter.drawText(QRectF(caret.right() + 3, 14, width() - 28, 18), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("話した文章がここに入ります"));
}

PracticeStage::PracticeStage(OnboardingModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    auto* column = stack(this, 0);
    column->addSpacing(54);
    auto* area = new QWidget;
    area->setFixedWidth(areaWidth);
    auto* areaLayout = stack(area, 10);
    areaLayout->addWidget(Rows::text(QStringLiteral("ここに入ります"), stageFont(11, QFont::Medium), VT::muted()));
    field_ = new PracticeField(model, area);
    areaLayout->addWidget(field_);
    bannerHost_ = new QWidget;
    stack(bannerHost_, 0);
    areaLayout->addWidget(bannerHost_);
    column->addWidget(area, 0, Qt::AlignHCenter);
    column->addStretch(1);
    lowerHost_ = new QWidget;
    stack(lowerHost_, 0);
    column->addWidget(lowerHost_, 0, Qt::AlignHCenter);
    observer_ = model_.observe([this](OnboardingModel::Field field) {
        if (field != OnboardingModel::Field::practiceArrivedAt)
            refresh();
    });
    showLower(true);
    showBanner();
}

PracticeStage::~PracticeStage() { model_.unobserve(observer_); }

double PracticeStage::bounce(double secondsSinceReferenceDate, bool reduceMotion)
{
    return reduceMotion ? 0 : std::abs(std::sin(3 * secondsSinceReferenceDate)) * 5;
}

void PracticeStage::refresh()
{
    showBanner();
    showLower(false);
}

void PracticeStage::showBanner()
{
    const auto hello = model_.helloResult();
    if (hello == shownHello_ && (banner_ != nullptr) == hello.has_value())
        return;
    shownHello_ = hello;
    delete banner_;
    banner_ = nullptr;
    bannerHost_->setVisible(hello.has_value());
    if (!hello)
        return;
    banner_ = new QWidget;
    auto* row = new QHBoxLayout(banner_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(Rows::symbol("checkmark.circle.fill", 14, ui::successColor()));
    row->addWidget(
        Rows::text(*hello == R::matched ? QStringLiteral("できました！ 「こんにちは」と入力されました。")
                                        : QStringLiteral("入力できました！（「こんにちは」でなくても大丈夫です）"),
            stageFont(12, QFont::Medium)));
    row->addStretch(1);
    auto* retry = new VoiceSettingsSubtleButton(QStringLiteral("やり直す"));
    connect(retry, &QPushButton::clicked, this, [this] { model_.resetPractice(); });
    row->addWidget(retry);
    bannerHost_->layout()->addWidget(banner_);
    if (isVisible())
        fadeIn(banner_);
}

void PracticeStage::showLower(bool force)
{
    const Lower wanted = model_.cleanupResult() ? Lower::comparison
        : model_.status().practiceDone          ? Lower::keyDemo
                                                : Lower::barDemo;
    const std::string newest = newestLine(model_.practiceText());
    if (!force && wanted == lower_ && (wanted != Lower::comparison || newest == shownComparison_))
        return;
    lower_ = wanted;
    shownComparison_ = newest;
    delete lowerPart_;
    lowerPart_ = new QWidget;
    auto* layout = stack(lowerPart_, 0);
    switch (wanted) {
    case Lower::comparison:
        layout->addWidget(comparison());
        layout->addSpacing(40);
        break;
    case Lower::keyDemo:
        layout->addWidget(new PracticeKeyDemo(model_));
        layout->addSpacing(34);
        break;
    case Lower::barDemo:
        layout->addWidget(new PracticeBarDemo);
        layout->addSpacing(14);
        layout->addWidget(new HintRow);
        layout->addSpacing(26);
        break;
    }
    lowerHost_->layout()->addWidget(lowerPart_);
}

QWidget* PracticeStage::comparison()
{
    auto* card = new Rows::Box(Qt::white, VT::line(), 12, QMargins(16, 16, 16, 16));
    card->setFixedWidth(areaWidth);
    card->content()->setSpacing(10);
    card->content()->addWidget(Rows::text(QStringLiteral("話した言葉"), stageFont(10, QFont::Medium), VT::muted()));
    card->content()->addWidget(
        Rows::paragraph(QStringLiteral("「") + qtext(PracticeTask::cleanup().phrase) + QStringLiteral("」"),
            stageFont(12), VT::muted(), 0));
    card->content()->addWidget(Rows::symbol("arrow.down", 12, VT::muted()), 0, Qt::AlignLeft);
    card->content()->addWidget(Rows::text(QStringLiteral("入力された文章"), stageFont(10, QFont::Medium), VT::muted()));
    card->content()->addWidget(Rows::paragraph(qtext(shownComparison_), stageFont(13, QFont::Medium), std::nullopt, 0));
    card->content()->addSpacing(2);
    auto* verdict = new QWidget;
    auto* row = new QHBoxLayout(verdict);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(Rows::symbol("sparkles", 12, Rows::hintBlue()));
    row->addWidget(Rows::paragraph(model_.cleanupResult() == R::matched
                           ? QStringLiteral("AIが「えーと」と言い直しを整えて、11時にしました")
                           : QStringLiteral("入力できました。言いよどみや言い直しも、AIが整えます"),
                       stageFont(12, QFont::Medium), std::nullopt, 0),
        1);
    card->content()->addWidget(verdict);
    return card;
}

} // namespace veskaro
