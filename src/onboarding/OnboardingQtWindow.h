#pragma once

#include "onboarding/OnboardingWindow.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace veskaro {

class OnboardingRootView;

// The guide's window on the desktop: 940 × 620, not resizable, always light, its close button hiding it.
class OnboardingQtWindow final : public OnboardingWindow {
public:
    OnboardingQtWindow(OnboardingModel& model, std::function<void()> willClose);
    ~OnboardingQtWindow() override;

    void present() override;
    void close() override;
    bool isVisible() const override;
    bool isKey() const override;
    int screenCount() const override;
    void centreOnScreen(int index) override;

    QWidget* widget() const { return window_; }
    OnboardingRootView* root() const;

    static constexpr QSize size { 940, 620 };

private:
    QPointer<QWidget> window_;
};

} // namespace veskaro
