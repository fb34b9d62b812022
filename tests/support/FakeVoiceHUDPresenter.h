#pragma once

#include "bar/VoiceHUDPresenter.h"

#include <functional>
#include <optional>
#include <vector>

namespace veskaro::test {

// The bar's window as a record: where it is, how large, whether it is ordered in, its alpha and every
// fade asked of it. A fade sets its target alpha at once; its completion runs on the main queue after
// its seconds, as the real window's does.
class FakeVoiceHUDPresenter final : public VoiceHUDPresenter {
public:
    std::optional<VoiceHUDRect> screenUnderPointer() override { return screen; }
    void setContentSize(VoiceHUDSize size) override;
    void setOrigin(double newX, double newY) override;
    bool isVisible() const override { return visible; }
    void setAlpha(double value) override { alpha = value; }
    void orderFrontRegardless() override;
    void orderOut() override;
    void animateAlpha(double target, double seconds, std::function<void()> completion) override;

    std::optional<VoiceHUDRect> screen { VoiceHUDRect { 0, 25, 1440, 875 } };
    VoiceHUDSize contentSize { 88, 46 };
    double x = 0;
    double y = 0;
    bool visible = false;
    double alpha = 1;
    int orderFronts = 0;
    int orderOuts = 0;
    struct Fade {
        double target;
        double seconds;
    };
    std::vector<Fade> fades;
    // Runs after each change of the window's size, with the new size.
    std::function<void(VoiceHUDSize)> onResize;
};

// Makes one fake window per request and keeps the last for the test to look at.
struct FakeVoiceHUDPanels {
    VoiceHUDPanelFactory factory();
    FakeVoiceHUDPresenter* last = nullptr;
    int made = 0;
    // The screen every new window reports.
    std::optional<VoiceHUDRect> screen { VoiceHUDRect { 0, 25, 1440, 875 } };
};

} // namespace veskaro::test
