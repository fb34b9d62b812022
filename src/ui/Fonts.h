#pragma once

#include <QFont>

namespace veskaro::ui {

// The text fonts of our windows, sized in device-independent pixels (the Parts' points). The family is
// named explicitly so that kanji take their Japanese shapes whatever the desktop's default font is.
QFont systemFont(int size, QFont::Weight weight = QFont::Normal);
QFont monospacedFont(int size, QFont::Weight weight = QFont::Normal);

} // namespace veskaro::ui
