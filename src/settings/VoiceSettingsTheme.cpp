#include "settings/VoiceSettingsTheme.h"

#include "ui/Colors.h"

namespace veskaro::VoiceSettingsTheme {

namespace {
QColor white(float level) { return QColor::fromRgbF(level, level, level); }
} // namespace

QColor sidebar() { return white(0.962f); }

QColor background() { return white(0.981f); }

QColor line() { return QColor::fromRgbF(0, 0, 0, 0.085f); }

QColor muted() { return ui::secondaryLabel(ui::lightPalette()); }

QColor ink() { return white(0.14f); }

QColor blue() { return QColor::fromRgbF(0.62f, 0.83f, 1.0f); }

QColor windowBackground() { return white(0.978f); }

QPalette palette()
{
    QPalette colors = ui::lightPalette();
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        colors.setColor(group, QPalette::WindowText, ink());
        colors.setColor(group, QPalette::Text, ink());
        colors.setColor(group, QPalette::ButtonText, ink());
        colors.setColor(group, QPalette::Window, windowBackground());
    }
    return colors;
}

} // namespace veskaro::VoiceSettingsTheme
