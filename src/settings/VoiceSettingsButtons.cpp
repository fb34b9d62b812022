#include "settings/VoiceSettingsButtons.h"

#include "settings/VoiceSettingsTheme.h"
#include "ui/Accessibility.h"
#include "ui/Colors.h"
#include "ui/Fonts.h"
#include "ui/Symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace veskaro {

namespace {

constexpr int subtlePadding = 11;
constexpr int subtleHeight = 28;
constexpr int primaryPadding = 13;
constexpr int primaryHeight = 34;
constexpr int symbolSpacing = 5;

QPainterPath capsule(const QRectF& frame)
{
    QPainterPath path;
    const qreal radius = frame.height() / 2;
    path.addRoundedRect(frame, radius, radius);
    return path;
}

// The keyboard focus, for those who move through the window with Tab.
void paintFocus(QPainter& painter, const QPushButton& button, const QPainterPath& shape)
{
    if (!ui::showsFocus(&button))
        return;
    QColor ring = ui::accent();
    ring.setAlphaF(0.6f);
    painter.setPen(QPen(ring, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

void setUp(QPushButton& button, const QFont& font)
{
    button.setFont(font);
    button.setFlat(true);
    button.setCursor(Qt::PointingHandCursor);
    button.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

} // namespace

VoiceSettingsSubtleButton::VoiceSettingsSubtleButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setUp(*this, ui::systemFont(11, QFont::Medium));
}

QSize VoiceSettingsSubtleButton::sizeHint() const
{
    const QSize label = fontMetrics().size(Qt::TextSingleLine, text());
    return { label.width() + 2 * subtlePadding, std::max(subtleHeight, label.height()) };
}

void VoiceSettingsSubtleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = capsule(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.fillPath(shape, isDown() ? QColor::fromRgbF(0, 0, 0, 0.08f) : QColor(Qt::white));
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.12f), 1));
    painter.drawPath(shape);
    paintFocus(painter, *this, shape);
    painter.setPen(VoiceSettingsTheme::ink());
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

VoiceSettingsPrimaryButton::VoiceSettingsPrimaryButton(const QString& text, std::string_view symbol, QWidget* parent)
    : QPushButton(text, parent)
    , glyph_(symbol.empty() ? QString() : ui::symbolGlyph(symbol))
{
    setUp(*this, ui::systemFont(12, QFont::Medium));
}

QSize VoiceSettingsPrimaryButton::sizeHint() const
{
    const QSize label = fontMetrics().size(Qt::TextSingleLine, text());
    int width = label.width() + 2 * primaryPadding;
    if (!glyph_.isEmpty())
        width += QFontMetrics(ui::symbolFont(font().pixelSize() + 2)).horizontalAdvance(glyph_) + symbolSpacing;
    return { width, std::max(primaryHeight, label.height()) };
}

void VoiceSettingsPrimaryButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = capsule(QRectF(rect()));
    QColor fill = VoiceSettingsTheme::blue();
    fill.setAlphaF(isDown() ? 0.65f : 1.0f);
    painter.fillPath(shape, fill);
    paintFocus(painter, *this, capsule(QRectF(rect()).adjusted(1, 1, -1, -1)));
    painter.setPen(VoiceSettingsTheme::ink());
    QRect content = rect().adjusted(primaryPadding, 0, -primaryPadding, 0);
    if (!glyph_.isEmpty()) {
        const QFont symbolFont = ui::symbolFont(font().pixelSize() + 2);
        const int glyphWidth = QFontMetrics(symbolFont).horizontalAdvance(glyph_);
        const int total = glyphWidth + symbolSpacing + fontMetrics().horizontalAdvance(text());
        QRect glyphRect(content.left() + (content.width() - total) / 2, 0, glyphWidth, height());
        painter.setFont(symbolFont);
        painter.drawText(glyphRect, Qt::AlignCenter, glyph_);
        content.setLeft(glyphRect.right() + 1 + symbolSpacing);
        painter.setFont(font());
        painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter, text());
        return;
    }
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

VoiceSettingsSymbolButton::VoiceSettingsSymbolButton(std::string_view symbol, int symbolSize, QSize frame,
    const QColor& color, const QString& accessibleName, QWidget* parent)
    : QPushButton(parent)
    , glyph_(ui::symbolGlyph(symbol))
    , frame_(frame)
    , color_(color)
{
    setUp(*this, ui::symbolFont(symbolSize));
    setFixedSize(frame);
    setAccessibleName(accessibleName);
}

void VoiceSettingsSymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 5, 5);
        painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, 0.06f));
    }
    QPainterPath focus;
    focus.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    paintFocus(painter, *this, focus);
    painter.setPen(color_);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, glyph_);
}

VoiceSettingsTextButton::VoiceSettingsTextButton(
    const QString& text, const QFont& font, const QColor& color, bool underlined, QWidget* parent)
    : QPushButton(text, parent)
    , color_(color)
{
    QFont shown = font;
    shown.setUnderline(underlined);
    setUp(*this, shown);
}

QSize VoiceSettingsTextButton::sizeHint() const { return fontMetrics().size(Qt::TextSingleLine, text()) + QSize(4, 4); }

void VoiceSettingsTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = color_;
    if (isDown())
        color.setAlphaF(color.alphaF() * 0.6f);
    QPainterPath focus;
    focus.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    paintFocus(painter, *this, focus);
    painter.setPen(color);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace veskaro
