#include "ui/Symbols.h"

#include <array>
#include <utility>

namespace veskaro::ui {

namespace {

// System symbol name → Material Icons code point.
constexpr std::array<std::pair<std::string_view, char16_t>, 34> symbols { {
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
    { "slider.horizontal.3", 0xE429 }, // tune
    { "character.book.closed", 0xEA19 }, // menu_book
    { "questionmark.circle", 0xE8FD }, // help_outline
    { "mic", 0xE02A }, // mic_none
    { "hand.raised.slash", 0xF1B0 }, // do_not_touch
    { "doc.on.clipboard", 0xE14F }, // content_paste
    { "xmark.circle", 0xE888 }, // highlight_off
    { "xmark.circle.fill", 0xE5C9 }, // cancel
    { "pencil", 0xE3C9 }, // edit
    { "ellipsis", 0xE5D3 }, // more_horiz
    { "exclamationmark.circle", 0xE001 }, // error_outline
    { "magnifyingglass", 0xE8B6 }, // search
    { "plus", 0xE145 }, // add
    { "trash", 0xE872 }, // delete
    { "waveform", 0xE1B8 }, // graphic_eq
    { "cursorarrow.click", 0xE323 }, // mouse
    { "text.cursor", 0xE262 }, // text_fields
    { "arrow.right", 0xE5C8 }, // arrow_forward
    { "keyboard", 0xE312 }, // keyboard
    { "arrow.down", 0xE5DB }, // arrow_downward
    { "sparkles", 0xE65F }, // auto_awesome
    { "chevron.left", 0xE5CB }, // chevron_left
    { "chevron.up.chevron.down", 0xE5D7 }, // unfold_more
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
