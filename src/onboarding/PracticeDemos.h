#pragma once

#include "onboarding/DemoCanvas.h"
#include "onboarding/DemoPieces.h"
#include "onboarding/OnboardingModel.h"

#include <QWidget>

namespace veskaro {

// Under the practice field once the greeting is done: the user's own recording key held and released,
// the bar's answer, and a hint naming the key. Its player runs only while it is on screen.
class PracticeKeyDemo final : public DemoPlayerView {
public:
    explicit PracticeKeyDemo(OnboardingModel& model, QWidget* parent = nullptr);
    ~PracticeKeyDemo() override;

    const DemoKeycapRow& keycaps() const { return keycaps_; }
    StageCaption* hint() const { return hint_; }

    static constexpr QSize canvasSize { 420, 140 };
    static constexpr QPointF keycapCentre { 210, 22 };
    static constexpr QRectF barFrame { 0, 30, 420, 110 };

private:
    void follow(bool animated) override;

    OnboardingModel& model_;
    OnboardingModel::ObserverToken observer_;
    DemoKeycapRow keycaps_;
    DemoCanvas* canvas_;
    StageCaption* hint_;
    std::optional<bool> shownHeld_;
};

// Under the practice field before the greeting: a pointer clicking the bar's start control and then
// its ↑ button, with the demonstration's caption.
class PracticeBarDemo final : public DemoPlayerView {
public:
    explicit PracticeBarDemo(QWidget* parent = nullptr);

    StageCaption* caption() const { return caption_; }

    static constexpr QSize canvasSize { 420, 140 };
    static constexpr QRectF barFrame { 0, 30, 420, 110 };
    static const DemoAnchors anchors;

private:
    void follow(bool animated) override;

    DemoPointerView pointer_;
    DemoCanvas* canvas_;
    StageCaption* caption_;
};

} // namespace veskaro
