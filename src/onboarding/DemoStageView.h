#pragma once

#include "onboarding/DemoCanvas.h"
#include "onboarding/DemoPieces.h"
#include "onboarding/OnboardingModel.h"

#include <QWidget>

namespace veskaro {

// A key demonstration on the guide's stage: the imitation window being written into, the keycaps of
// the keys involved, the real bar in the scenario's state, the pointer of the bar-click scenario, and
// the caption under the canvas. Its player runs only while it is on screen. 480 × 394.
class DemoStageView final : public DemoPlayerView {
public:
    DemoStageView(DemoScenario scenario, OnboardingModel& model, QWidget* parent = nullptr);
    ~DemoStageView() override;

    const DemoKeycapRow& keycaps() const { return keycaps_; }
    StageCaption* caption() const { return caption_; }

    static constexpr QSize canvasSize { 480, 360 };
    static constexpr QPointF windowCentre { 240, 124 };
    static constexpr QPointF keycapCentre { 240, 262 };
    static constexpr QRectF barFrame { 30, 246, 420, 110 };
    static const DemoAnchors anchors;

private:
    void follow(bool animated) override;
    void refreshKeycaps();

    OnboardingModel& model_;
    OnboardingModel::ObserverToken observer_;
    DemoKeycapRow keycaps_;
    DemoPointerView pointer_;
    // What the canvas shows now, so that a tick draws again only what moved.
    int shownTyped_ = -1;
    bool shownCaret_ = false;
    std::set<DemoKeyRole> shownPressed_;
    DemoCanvas* canvas_;
    StageCaption* caption_;
};

} // namespace veskaro
