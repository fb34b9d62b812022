#include "ui/Labels.h"

#include "ui/Accessibility.h"
#include "ui/Symbols.h"

namespace veskaro::ui {

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

QLabel* symbolLabel(std::string_view name, int size, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    markDecorative(label);
    label->setTextFormat(Qt::PlainText);
    label->setText(symbolGlyph(name));
    label->setFont(symbolFont(size));
    label->setAlignment(Qt::AlignCenter);
    setTextColor(label, color);
    return label;
}

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

} // namespace veskaro::ui
