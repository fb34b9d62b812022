#pragma once

#include "onboarding/DemoPieces.h"

#include <QPixmap>
#include <QPointF>
#include <QWidget>

#include <optional>

namespace veskaro {

class StageClock;

// The microphone step's stage: a silent five-second imitation of the system's microphone request, in
// which the pointer clicks the allow button; once the microphone is allowed, the granted mark.
class MicrophoneStage final : public QWidget {
public:
    explicit MicrophoneStage(bool granted, QWidget* parent = nullptr);

    // Everything that moves in the loop at one moment.
    struct Picture {
        double alertScale;
        double alertOpacity;
        bool allowHighlighted;
        QPointF pointer;
        bool pointerPressed;
        double pointerOpacity;
        bool successShown;
        friend bool operator==(const Picture&, const Picture&) = default;
    };
    // The moment shown: the frozen time, else 1.5 s with reduced motion, else the wall clock's.
    static double loopTime(std::optional<double> frozen, bool reduceMotion, double secondsSinceReferenceDate);
    static Picture pictureAt(double t);
    Picture picture() const;

    static constexpr double loop = 5;
    static constexpr QSize canvasSize { 480, 360 };
    bool granted() const { return granted_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QPixmap& alert(bool highlight);
    // Moves to the picture of now; answers what must be drawn again.
    QRegion advance(bool animated);

    bool granted_;
    StageClock* clock_ = nullptr;
    DemoPointerView pointer_;
    std::optional<Picture> shown_;
    QPixmap alerts_[2];
};

} // namespace veskaro
