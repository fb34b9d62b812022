#include "app/StatusIcon.h"

#include "bar/HUD.h"
#include "platform/StatusItem.h"

namespace veskaro {

namespace {
// Grey as the system's secondary label colour.
constexpr platform::Color secondaryLabelColor { 0.24, 0.24, 0.26, 0.6 };
} // namespace

// A cancelled timer never runs, so the pulse cannot outlive the icon.
StatusIcon::~StatusIcon() { stopPulse(); }

void StatusIcon::stopPulse()
{
    if (pulseTimer)
        pulseTimer->cancel();
    pulseTimer.reset();
}

void StatusIcon::update(RecState state)
{
    stopPulse();
    switch (state) {
    case RecState::idle:
        set("mic.fill", std::nullopt, true);
        break;
    case RecState::recording:
        if (!attached_)
            break;
        pulseOn = true;
        set("mic.fill", HUD::accent(), false);
        pulseTimer = platform::mainQueue().scheduleRepeating(pulseInterval, [this] { pulse(); });
        break;
    case RecState::processing:
        set("ellipsis.circle", secondaryLabelColor, false);
        break;
    case RecState::success:
        set("checkmark.circle.fill", HUD::successColor(), false);
        break;
    }
}

void StatusIcon::pulse()
{
    set(pulseOn ? "mic" : "mic.fill", HUD::accent(), false);
    pulseOn = !pulseOn;
}

void StatusIcon::set(const std::string& symbolName, std::optional<platform::Color> tint, bool isTemplate)
{
    if (attached_)
        platform::statusItem().setImage(symbolName, tint, isTemplate);
}

} // namespace veskaro
