#include "bar/VoiceHUDText.h"

#include "bar/VoiceHUDLayout.h"
#include "ui/Fonts.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace veskaro {

namespace {

constexpr int messageFontSize = 11;

// QTextLayout breaks lines only at the Unicode line separator.
QString withLineSeparators(QString text)
{
    text.replace(QStringLiteral("\r\n"), QChar(QChar::LineSeparator));
    text.replace(QChar('\r'), QChar(QChar::LineSeparator));
    text.replace(QChar('\n'), QChar(QChar::LineSeparator));
    return text;
}

class FontMeasurer final : public VoiceHUDTextMeasurer {
public:
    double lineWidth(const std::string& text) const override
    {
        if (!QGuiApplication::instance())
            return estimatedWidth(text);
        return VoiceHUDTextBlock(QString::fromStdString(text), voiceHUDMessageFont(), 0).size().width();
    }

    double wrappedHeight(const std::string& text, double width) const override
    {
        if (!QGuiApplication::instance()) {
            const double lines = std::max(1.0, std::ceil(estimatedWidth(text) / std::max(width, 1.0)));
            return text.empty() ? 0 : lines * estimatedLineHeight;
        }
        return VoiceHUDTextBlock(QString::fromStdString(text), voiceHUDMessageFont(), std::max(width, 1.0))
            .size()
            .height();
    }

private:
    // Without a GUI there are no fonts: half an em for ASCII, a full em for every other character.
    static constexpr double estimatedLineHeight = 16;
    static double estimatedWidth(const std::string& text)
    {
        double width = 0;
        for (unsigned char byte : text)
            if (byte < 0x80)
                width += messageFontSize * 0.5;
            else if ((byte & 0xC0) == 0xC0)
                width += messageFontSize;
        return width;
    }
};

} // namespace

QFont voiceHUDMessageFont() { return ui::systemFont(messageFontSize, QFont::Medium); }

const VoiceHUDTextMeasurer& fontTextMeasurer()
{
    static const FontMeasurer measurer;
    return measurer;
}

VoiceHUDTextBlock::VoiceHUDTextBlock(const QString& text, const QFont& font, qreal wrapWidth, qreal lineSpacing)
    : layout_(std::make_unique<QTextLayout>(withLineSeparators(text), font))
{
    if (text.isEmpty())
        return;
    const bool wraps = wrapWidth > 0;
    QTextOption option;
    option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout_->setTextOption(option);
    layout_->setCacheEnabled(true);
    layout_->beginLayout();
    qreal y = 0;
    qreal widest = 0;
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(wraps ? wrapWidth : std::numeric_limits<qreal>::max() / 4);
        if (y > 0)
            y += lineSpacing;
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout_->endLayout();
    size_ = QSizeF(widest, y);
}

VoiceHUDTextBlock::~VoiceHUDTextBlock() = default;

void VoiceHUDTextBlock::draw(QPainter& painter, QPointF topLeft) const
{
    if (!size_.isEmpty())
        layout_->draw(&painter, topLeft);
}

} // namespace veskaro
