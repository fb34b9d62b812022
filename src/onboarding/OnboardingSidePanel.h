#pragma once

#include "onboarding/OnboardingModel.h"
#include "onboarding/StageMotion.h"

#include <QPushButton>
#include <QWidget>

namespace veskaro {

class OnboardingStepPanel;
class OnboardingProgress;

// The filled capsule of the guide's main action: near black, darker while pressed, grey when disabled.
class OnboardingPrimaryButton final : public QPushButton {
public:
    explicit OnboardingPrimaryButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The left column of the guide: the mark and name, the progress over the steps, the current step's
// panel and the navigation row. It keeps no state: it follows the model and acts through it.
class OnboardingSidePanel final : public QWidget {
public:
    explicit OnboardingSidePanel(OnboardingModel& model, QWidget* parent = nullptr);
    ~OnboardingSidePanel() override;

    OnboardingPrimaryButton* primary() const { return primary_; }
    QPushButton* back() const { return back_; }
    QPushButton* later() const { return later_; }
    OnboardingProgress* progress() const { return progress_; }
    OnboardingStepPanel* stepPanel() const { return panel_; }

    // The application's display name for the steps that name it.
    static const QString& appName();

    static constexpr int width = 372;

private:
    void changed(OnboardingModel::Field field);
    void showStep();
    void refreshNavigation();
    void pressPrimary();

    OnboardingModel& model_;
    OnboardingModel::ObserverToken observer_;
    OnboardingProgress* progress_;
    QWidget* panelHost_;
    OnboardingStepPanel* panel_ = nullptr;
    QPushButton* back_;
    QPushButton* later_;
    OnboardingPrimaryButton* primary_;
};

// The capsules of the visible steps and the "2 / 6 マイク" text; read as one element.
class OnboardingProgress final : public QWidget {
public:
    explicit OnboardingProgress(OnboardingModel& model, QWidget* parent = nullptr);
    ~OnboardingProgress() override;
    void refresh(bool animated);
    const QString& text() const { return text_; }
    bool isAnimating() const { return frames_.isRunning(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Capsule;
    bool moving() const;
    void tick();
    OnboardingModel& model_;
    std::vector<Capsule> capsules_;
    QString text_;
    StageFrames frames_; // while the capsules move
};

} // namespace veskaro
