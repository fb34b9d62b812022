#pragma once

#include "onboarding/OnboardingModel.h"

#include <QWidget>

namespace veskaro {

namespace OnboardingRows {
class Box;
}

// The last step's stage: a large check mark over a card of the keys the user now has, from the current
// bindings, and the spare key that always works.
class DoneStage final : public QWidget {
public:
    explicit DoneStage(OnboardingModel& model, QWidget* parent = nullptr);
    ~DoneStage() override;

private:
    void refresh();

    OnboardingModel& model_;
    OnboardingModel::ObserverToken observer_;
    OnboardingRows::Box* card_;
    KeyBindings shown_;
};

} // namespace veskaro
