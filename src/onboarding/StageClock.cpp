#include "onboarding/StageClock.h"

#include "onboarding/DemoClock.h"
#include "platform/MotionPreference.h"

#include <QEvent>

namespace veskaro {

StageClock::StageClock(QWidget* stage, bool movesWithReducedMotion, std::function<void()> frame)
    : QObject(stage)
    , stage_(stage)
    , movesWithReducedMotion_(movesWithReducedMotion)
    , frames_(frame ? std::move(frame) : [stage] { stage->update(); })
{
    stage->installEventFilter(this);
    if (platform::Installed<platform::MotionPreference>::available())
        motionObserver_ = platform::Installed<platform::MotionPreference>::get().addObserver([this] { update(); });
}

StageClock::~StageClock()
{
    if (motionObserver_ && platform::Installed<platform::MotionPreference>::available())
        platform::Installed<platform::MotionPreference>::get().removeObserver(motionObserver_);
}

bool StageClock::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == stage_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        update();
    return false;
}

void StageClock::update()
{
    const bool still = DemoClock::frozen || (!movesWithReducedMotion_ && platform::reduceMotion());
    if (onScreen(stage_) && !still)
        frames_.start();
    else
        frames_.stop();
    stage_->update();
}

} // namespace veskaro
