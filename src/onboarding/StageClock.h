#pragma once

#include "onboarding/StageMotion.h"

#include <QObject>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace veskaro {

// Redraws a stage at display rate while it is on screen, and, unless it also moves with reduced
// motion, only while the demonstrations are not frozen and the desktop allows motion. Follows the
// reduce-motion setting as it changes.
class StageClock : public QObject {
public:
    // `frame` runs at each tick (the stage draws again what moved); without one the whole stage is drawn.
    StageClock(QWidget* stage, bool movesWithReducedMotion = false, std::function<void()> frame = {});
    ~StageClock() override;

    bool isRunning() const { return frames_.isRunning(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    QWidget* stage_;
    bool movesWithReducedMotion_;
    StageFrames frames_;
    std::uint64_t motionObserver_ = 0;
};

} // namespace veskaro
