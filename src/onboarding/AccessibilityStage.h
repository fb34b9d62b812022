#pragma once

#include "onboarding/DemoPieces.h"
#include "onboarding/StageMotion.h"

#include <QPixmap>
#include <QWidget>

#include <optional>

namespace veskaro {

class StageClock;

// The accessibility step's stage: a silent six-second imitation of the Accessibility settings page, in
// which the pointer turns this application's switch on; once trusted, the granted mark.
class AccessibilityStage final : public QWidget {
public:
    explicit AccessibilityStage(bool trusted, QWidget* parent = nullptr);

    struct Picture {
        QPointF pointer;
        bool pointerPressed;
        bool on; // this application's switch
        friend bool operator==(const Picture&, const Picture&) = default;
    };
    // The moment shown: the frozen time, else the still moment of reduced motion, else the wall clock's.
    static Picture pictureNow(std::optional<double> frozen, bool reduceMotion, double secondsSinceReferenceDate);
    static Picture pictureAt(double t);

    static constexpr double loop = 6;
    static constexpr QSize canvasSize { 480, 360 };
    static constexpr QRectF window { 30, 40, 420, 280 };
    bool trusted() const { return trusted_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRegion advance(bool animated);

    bool trusted_;
    StageClock* clock_ = nullptr;
    DemoPointerView pointer_;
    StageTween switch_;
    std::optional<Picture> shown_;
    // The page without our switch, which slides over it.
    QPixmap window_;
    QPointF switchCentre_;
};

} // namespace veskaro
