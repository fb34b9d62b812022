#include "ui/Symbols.h"

#include <array>
#include <utility>

namespace veskaro::ui {

namespace {

// System symbol name → Material Icons code point.
constexpr std::array<std::pair<std::string_view, char16_t>, 2> symbols { {
    { "info.circle", 0xE88F }, // info_outline
    { "text.alignleft", 0xE236 }, // format_align_left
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
