#include "support/FakeVoiceHUDPresenter.h"

#include "platform/Dispatch.h"

namespace veskaro::test {

void FakeVoiceHUDPresenter::setContentSize(VoiceHUDSize size)
{
    contentSize = size;
    if (onResize)
        onResize(size);
}

void FakeVoiceHUDPresenter::setOrigin(double newX, double newY)
{
    x = newX;
    y = newY;
}

void FakeVoiceHUDPresenter::orderFrontRegardless()
{
    visible = true;
    ++orderFronts;
}

void FakeVoiceHUDPresenter::orderOut()
{
    visible = false;
    ++orderOuts;
}

void FakeVoiceHUDPresenter::animateAlpha(double target, double seconds, std::function<void()> completion)
{
    fades.push_back({ target, seconds });
    alpha = target;
    if (completion)
        platform::mainQueue().asyncAfter(seconds, std::move(completion));
}

VoiceHUDPanelFactory FakeVoiceHUDPanels::factory()
{
    return [this](VoiceHUDModel&) {
        auto panel = std::make_unique<FakeVoiceHUDPresenter>();
        panel->screen = screen;
        last = panel.get();
        ++made;
        return panel;
    };
}

} // namespace veskaro::test
