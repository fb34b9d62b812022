#pragma once

#include "onboarding/OnboardingWindow.h"

#include <functional>
#include <optional>

namespace veskaro::test {

// The guide's window as a record: on screen, key, and where it was centred. Presenting it makes it key;
// another application taking the focus is resignKey().
class FakeOnboardingWindow final : public OnboardingWindow {
public:
    explicit FakeOnboardingWindow(std::function<void()> willClose)
        : willClose_(std::move(willClose))
    {
    }

    void present() override
    {
        visible = true;
        key = true;
        ++presents;
    }
    void close() override;
    bool isVisible() const override { return visible; }
    bool isKey() const override { return visible && key; }
    int screenCount() const override { return screens; }
    void centreOnScreen(int index) override { centredOn = index; }

    void resignKey() { key = false; }

    bool visible = false;
    bool key = false;
    int presents = 0;
    int screens = 1;
    std::optional<int> centredOn;

private:
    std::function<void()> willClose_;
};

// Makes one fake window per request and keeps the last for the test to look at.
struct FakeOnboardingWindows {
    OnboardingWindowFactory factory();
    FakeOnboardingWindow* last = nullptr;
    int made = 0;
};

} // namespace veskaro::test
