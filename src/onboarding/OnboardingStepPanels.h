#pragma once

#include "onboarding/OnboardingModel.h"

#include <QWidget>

#include <memory>

namespace veskaro {

// The panel of one step in the side panel, built from the row builders; refresh() brings it up to date
// with the model in place, so that a change animates instead of rebuilding the panel.
class OnboardingStepPanel : public QWidget {
public:
    explicit OnboardingStepPanel(OnboardingModel& model, QWidget* parent = nullptr);
    virtual void refresh() = 0;

    // The panel of `step`, its parts `spacing` apart as the step's table has it.
    static OnboardingStepPanel* make(OnboardingStep step, OnboardingModel& model);

protected:
    OnboardingModel& model_;
};

} // namespace veskaro
