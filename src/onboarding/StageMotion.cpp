#include "onboarding/StageMotion.h"

#include "platform/MotionPreference.h"
#include "ui/Fonts.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>

namespace veskaro {

namespace {
constexpr double referenceDate = 978307200; // 2001-01-01 in seconds since 1970
}

StageTween::StageTween(double value, double seconds, QEasingCurve::Type curve)
    : from_(value)
    , to_(value)
    , seconds_(seconds)
    , curve_(curve)
{
}

void StageTween::retarget(double target, bool animated)
{
    if (target == to_ && (animated || !moving()))
        return;
    const double now = platform::uptime();
    from_ = animated ? value() : target;
    to_ = target;
    start_ = now;
}

double StageTween::value() const
{
    const double progress = seconds_ <= 0 ? 1 : (platform::uptime() - start_) / seconds_;
    if (progress >= 1)
        return to_;
    return from_ + (to_ - from_) * curve_.valueForProgress(std::max(progress, 0.0));
}

bool StageTween::moving() const { return from_ != to_ && platform::uptime() - start_ < seconds_; }

StageFrames::StageFrames(std::function<void()> frame)
    : frame_(std::move(frame))
{
}

StageFrames::~StageFrames() { stop(); }

void StageFrames::start()
{
    if (timer_)
        return;
    // Cancelled before the owner goes, so the tick never outlives it.
    timer_ = platform::mainQueue().scheduleRepeating(interval, [this] { frame_(); });
}

void StageFrames::stop()
{
    if (!timer_)
        return;
    timer_->cancel();
    timer_.reset();
}

double StageTime::sinceReferenceDate() { return platform::dispatcher().wallClock() - referenceDate; }

bool StageTime::reduceMotion() { return platform::reduceMotion(); }

bool onScreen(const QWidget* widget) { return widget->isVisible() && !widget->window()->isMinimized(); }

void fadeIn(QWidget* widget, double seconds)
{
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(int(seconds * 1000));
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    // Done, the effect goes: it would otherwise paint the widget through an image from then on.
    QObject::connect(fade, &QPropertyAnimation::finished, widget, [widget, effect] {
        if (widget->graphicsEffect() == effect)
            widget->setGraphicsEffect(nullptr);
    });
    fade->start();
}

double clamp01(double w) { return std::clamp(w, 0.0, 1.0); }

double smoothClamped(double w)
{
    const double x = clamp01(w);
    return x * x * (3 - 2 * x);
}

QFont stageFont(double size, QFont::Weight weight) { return ui::systemFont(int(std::floor(size)), weight); }

QColor white(double level, double alpha)
{
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}

QColor black(double alpha) { return QColor::fromRgbF(0, 0, 0, float(alpha)); }

QColor srgb(double red, double green, double blue, double alpha)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

} // namespace veskaro
