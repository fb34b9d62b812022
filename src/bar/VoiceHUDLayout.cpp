#include "bar/VoiceHUDLayout.h"

#include "config/Modes.h"

#include <algorithm>
#include <cmath>

namespace veskaro::VoiceHUDLayout {

namespace {

constexpr double menuChrome = 69; // header 24, divider 9, idle row 30, 6 spare above the header
constexpr double recordingWidth = 180, recordingHeight = 48;
constexpr double awaitingWidth = 420, awaitingHeight = 94;
constexpr double smallSide = 60, smallHeight = 40; // processing and done
// Text phases: symbol column, spacing and side insets around the text; the text's vertical padding.
constexpr double textChromeWidth = 72, textChromeHeight = 32;
constexpr double textMinimumWidth = 210, textMinimumHeight = 50;
constexpr double menuInsetWidth = 23, menuInsetHeight = 16;

} // namespace

double menuHeight() { return static_cast<double>(modes().size()) * menuRowHeight + menuChrome; }

double inset(double length) { return std::ceil(length * 0.25 * 0.5) + 12; }

VoiceHUDSize insets(VoiceHUDPhase phase, double width, double height)
{
    if (phase == VoiceHUDPhase::modeMenu)
        return { menuInsetWidth, menuInsetHeight };
    return { inset(width), inset(height) };
}

VoiceHUDSize size(VoiceHUDPhase phase, const std::string& message, double maximumWidth)
{
    return size(phase, message, maximumWidth, fontTextMeasurer());
}

VoiceHUDSize size(
    VoiceHUDPhase phase, const std::string& message, double maximumWidth, const VoiceHUDTextMeasurer& measurer)
{
    switch (phase) {
    case VoiceHUDPhase::idle:
        return idleSize;
    case VoiceHUDPhase::modeMenu:
        return { menuWidth, menuHeight() };
    case VoiceHUDPhase::recording:
        return { recordingWidth, recordingHeight };
    case VoiceHUDPhase::awaitingConfirmation:
        return { std::min(maximumWidth, awaitingWidth), awaitingHeight };
    case VoiceHUDPhase::processing:
    case VoiceHUDPhase::done:
        return { smallSide, smallHeight };
    case VoiceHUDPhase::success:
    case VoiceHUDPhase::warning:
    case VoiceHUDPhase::error:
    case VoiceHUDPhase::message:
        break;
    }
    // The maximum wins over the minimum: a narrow screen gets a narrow bar.
    const double width
        = std::min(std::max(std::ceil(measurer.lineWidth(message)) + textChromeWidth, textMinimumWidth), maximumWidth);
    const double textHeight = measurer.wrappedHeight(message, width - textChromeWidth);
    return { width, std::max(std::ceil(textHeight) + textChromeHeight, textMinimumHeight) };
}

} // namespace veskaro::VoiceHUDLayout
