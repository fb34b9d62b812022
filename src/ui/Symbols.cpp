#include "ui/Symbols.h"

#include <array>
#include <utility>

namespace veskaro::ui {

namespace {

// System symbol name → Material Icons code point.
constexpr std::array<std::pair<std::string_view, char16_t>, 10> symbols { {
    { "info.circle", 0xE88F }, // info_outline
    { "text.alignleft", 0xE236 }, // format_align_left
    { "gearshape.fill", 0xE8B8 }, // settings
    { "xmark", 0xE5CD }, // close
    { "arrow.up", 0xE5D8 }, // arrow_upward
    { "checkmark", 0xE5CA }, // check
    { "checkmark.circle.fill", 0xE86C }, // check_circle
    { "exclamationmark.circle.fill", 0xE000 }, // error
    { "exclamationmark.triangle.fill", 0xE002 }, // warning
    { "mic.fill", 0xE029 }, // mic
} };

} // namespace

QString symbolGlyph(std::string_view name)
{
    for (const auto& [symbol, codePoint] : symbols)
        if (symbol == name)
            return QString(QChar(codePoint));
    return {};
}

QFont symbolFont(int size)
{
    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(size);
    return font;
}

} // namespace veskaro::ui
