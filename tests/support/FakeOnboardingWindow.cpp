#include "support/FakeOnboardingWindow.h"

namespace veskaro::test {

void FakeOnboardingWindow::close()
{
    if (!visible)
        return;
    visible = false;
    key = false;
    if (willClose_)
        willClose_();
}

OnboardingWindowFactory FakeOnboardingWindows::factory()
{
    return [this](OnboardingModel&, std::function<void()> willClose) {
        auto window = std::make_unique<FakeOnboardingWindow>(std::move(willClose));
        last = window.get();
        ++made;
        return window;
    };
}

} // namespace veskaro::test
