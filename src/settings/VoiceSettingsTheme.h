#pragma once

#include <QColor>
#include <QPalette>

// The colours of the settings window, which the first-run guide uses too.
namespace veskaro::VoiceSettingsTheme {

QColor sidebar(); // white 0.962
QColor background(); // white 0.981
QColor line(); // black at 0.085: outlines and rules
QColor muted(); // the secondary label colour
QColor ink(); // white 0.14: text and tint
QColor blue(); // the highlight

// The window's own background, white 0.978.
QColor windowBackground();
// The light palette of the window, with `ink` as its text colour.
QPalette palette();

} // namespace veskaro::VoiceSettingsTheme
