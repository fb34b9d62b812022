#pragma once

#include <QFont>
#include <QString>

#include <string_view>

namespace veskaro::ui {

// The symbols the Parts name (system symbol names), drawn from the Material Design icon font.
// An unknown name gives an empty glyph.
QString symbolGlyph(std::string_view name);
QFont symbolFont(int size);

} // namespace veskaro::ui
