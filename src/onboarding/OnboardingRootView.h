#pragma once

#include "onboarding/OnboardingModel.h"

#include <QWidget>

namespace veskaro {

class OnboardingSidePanel;

// The guide's whole window content: the side panel on the left and, on the right, the stage card with
// the stage of the current step.
class OnboardingRootView final : public QWidget {
public:
    explicit OnboardingRootView(OnboardingModel& model, QWidget* parent = nullptr);
    ~OnboardingRootView() override;

    OnboardingSidePanel* sidePanel() const { return side_; }
    QWidget* stage() const { return stage_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What decides which stage shows: the step, and what that step's stage is made with.
    struct StageKey {
        OnboardingStep step;
        int detail;
        friend bool operator==(const StageKey&, const StageKey&) = default;
    };
    StageKey stageKey() const;
    void showStage();

    OnboardingModel& model_;
    OnboardingModel::ObserverToken observer_;
    OnboardingSidePanel* side_;
    QWidget* card_;
    QWidget* stage_ = nullptr;
    std::optional<StageKey> shown_;
};

} // namespace veskaro
