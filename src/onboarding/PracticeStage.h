#pragma once

#include "onboarding/OnboardingModel.h"
#include "onboarding/StageMotion.h"

#include <QWidget>

namespace veskaro {

namespace ui {
class SelectableText;
}

// The field of the practice stage: the dictations received, the newest typed in over 0.6 s; a blinking
// caret before a placeholder while there is none. Its text is exposed to assistive technology.
class PracticeField final : public QWidget {
public:
    explicit PracticeField(OnboardingModel& model, QWidget* parent = nullptr);
    ~PracticeField() override;

    // What the field shows `elapsed` seconds after the newest dictation arrived.
    static QString practiceText(const std::string& practiceText, double elapsed);
    // The caret shows for the first half of every wall-clock second.
    static bool caretOn(double secondsSinceReferenceDate);
    ui::SelectableText* text() const { return text_; }
    bool isAnimating() const { return frames_.isRunning(); }

    static constexpr double typingSeconds = 0.6;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void frame();
    bool moves() const;

    OnboardingModel& model_;
    OnboardingModel::ObserverToken observer_;
    ui::SelectableText* text_;
    StageFrames frames_;
    std::optional<bool> shownCaret_; // none while the field holds text
};

// The practice step's stage: the field the dictations arrive in, the banner of the first task, and
// below it what to do next (the bar demonstration, the key demonstration, or the comparison of the
// second task).
class PracticeStage final : public QWidget {
public:
    explicit PracticeStage(OnboardingModel& model, QWidget* parent = nullptr);
    ~PracticeStage() override;

    enum class Lower { barDemo, keyDemo, comparison };
    Lower lower() const { return lower_; }
    PracticeField* field() const { return field_; }
    QWidget* banner() const { return banner_; }
    QWidget* lowerPart() const { return lowerPart_; }

    // The offset of the hint's arrow at a wall-clock time: a bounce of at most 5 points, none with
    // reduced motion.
    static double bounce(double secondsSinceReferenceDate, bool reduceMotion);

private:
    void refresh();
    void showBanner();
    void showLower(bool force);
    QWidget* comparison();

    OnboardingModel& model_;
    OnboardingModel::ObserverToken observer_;
    PracticeField* field_;
    QWidget* banner_ = nullptr;
    QWidget* bannerHost_;
    QWidget* lowerHost_;
    QWidget* lowerPart_ = nullptr;
    Lower lower_ = Lower::barDemo;
    std::optional<PracticeTask::Result> shownHello_;
    std::string shownComparison_;
};

} // namespace veskaro
