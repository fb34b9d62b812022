#pragma once

#include "bar/VoiceHUDPhase.h"

#include <string>

namespace veskaro {

// A size in points.
struct VoiceHUDSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const VoiceHUDSize&, const VoiceHUDSize&) = default;
};

// Measures a bar message in the bar's text font (the system font of 11 points, medium weight).
class VoiceHUDTextMeasurer {
public:
    virtual ~VoiceHUDTextMeasurer() = default;
    // The width of the text laid out without wrapping (its widest line when it holds line breaks).
    virtual double lineWidth(const std::string& text) const = 0;
    // The height of the text wrapped into `width`, its lines at the font's own spacing (leading included).
    virtual double wrappedHeight(const std::string& text, double width) const = 0;
};

// The measurer in the bar's real font, which the view draws with. Needs a running QGuiApplication.
const VoiceHUDTextMeasurer& fontTextMeasurer();

// The sizes of the bar in each phase and of the transparent margin around it, in points.
namespace VoiceHUDLayout {

// The scale of the bar while the pointer is over it (not in the menu).
inline constexpr double hoverScale = 1.25;
inline constexpr VoiceHUDSize idleSize { 88, 30 };
inline constexpr double menuWidth = 168;
inline constexpr double menuRowHeight = 28;
// One row per writing mode, with the header, the divider and the idle row below them.
double menuHeight();
// The margin beside a bar dimension: an eighth of it rounded up to a whole point, plus 12.
double inset(double length);
// The margins of a bar of that phase and size: horizontal in `width`, vertical in `height`.
VoiceHUDSize insets(VoiceHUDPhase phase, double width, double height);
// The bar's size for a phase and message on a screen that leaves `maximumWidth`; text phases measure
// the message with `measurer` (the bar's real font by default).
VoiceHUDSize size(VoiceHUDPhase phase, const std::string& message, double maximumWidth);
VoiceHUDSize size(
    VoiceHUDPhase phase, const std::string& message, double maximumWidth, const VoiceHUDTextMeasurer& measurer);

} // namespace VoiceHUDLayout

} // namespace veskaro
