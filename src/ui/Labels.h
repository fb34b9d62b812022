#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

#include <string_view>

namespace veskaro::ui {

// UTF-8 text as a QString.
inline QString qtext(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A label that shows its text verbatim (never as markup), in the font and colour given.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
// A system symbol as a glyph of the icon font, hidden from assistive technology.
QLabel* symbolLabel(std::string_view name, int size, const QColor& color, QWidget* parent = nullptr);
// Sets the label's text colour.
void setTextColor(QWidget* widget, const QColor& color);

} // namespace veskaro::ui
