#include "ui/Fonts.h"

namespace veskaro::ui {

namespace {

QFont make(const char* family, int size, QFont::Weight weight)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

} // namespace

QFont systemFont(int size, QFont::Weight weight) { return make("Noto Sans CJK JP", size, weight); }

QFont monospacedFont(int size, QFont::Weight weight) { return make("Noto Sans Mono CJK JP", size, weight); }

} // namespace veskaro::ui
