#pragma once

#include "platform/Dispatch.h"
#include "ui/Labels.h"

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>

namespace veskaro {

// A value easing towards its latest target over a fixed time, read by uptime.
class StageTween {
public:
    StageTween(double value, double seconds, QEasingCurve::Type curve);
    // Moves on from where it stands now, or jumps there when not `animated`.
    void retarget(double target, bool animated = true);
    double value() const;
    bool moving() const;
    double target() const { return to_; }

private:
    double from_;
    double to_;
    double start_ = 0;
    double seconds_;
    QEasingCurve curve_;
};

// Calls `frame` at display rate between start() and stop(): the redraw of a stage that is a function
// of time. Runs on the main queue; nothing runs while stopped.
class StageFrames {
public:
    explicit StageFrames(std::function<void()> frame);
    ~StageFrames();
    StageFrames(const StageFrames&) = delete;
    StageFrames& operator=(const StageFrames&) = delete;

    void start();
    void stop();
    bool isRunning() const { return timer_ != nullptr; }

    static constexpr double interval = 1.0 / 60;

private:
    std::function<void()> frame_;
    platform::WorkItemPtr timer_;
};

namespace StageTime {
// Seconds since 1 January 2001 00:00 UTC, the reference of the stages' wall-clock loops.
double sinceReferenceDate();
// Whether the desktop asks for less motion now.
bool reduceMotion();
} // namespace StageTime

// Whether the widget is shown and its window is not minimised (a minimised window's widgets still count as
// visible).
bool onScreen(const QWidget* widget);

// Fades a widget that has just appeared or changed in, ease-in-out over `seconds`: the guide's swaps of a
// status.
void fadeIn(QWidget* widget, double seconds = 0.2);

// w² (3 − 2w) of w clamped to 0…1.
double smoothClamped(double w);
double clamp01(double w);

// The guide's text font at a size in points (half points round down: the font takes whole pixels) and weight.
QFont stageFont(double size, QFont::Weight weight = QFont::Normal);
QColor white(double level, double alpha = 1);
QColor black(double alpha);
QColor srgb(double red, double green, double blue, double alpha = 1);

using ui::qtext;

} // namespace veskaro
