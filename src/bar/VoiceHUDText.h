#pragma once

#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;
class QTextLayout;

namespace veskaro {

// The font of the bar's messages: the system font of 11 points, medium weight.
QFont voiceHUDMessageFont();

// A text laid out in lines, as the bar measures and draws it: wrapped into a width at word boundaries
// (anywhere inside a word too long for a line), line breaks kept, each line as high as the font's own
// line spacing (leading included) plus `lineSpacing` between lines. An empty text takes no room.
class VoiceHUDTextBlock {
public:
    // A width of 0 or less lays every line out without wrapping.
    VoiceHUDTextBlock(const QString& text, const QFont& font, qreal wrapWidth, qreal lineSpacing = 0);
    ~VoiceHUDTextBlock();
    VoiceHUDTextBlock(const VoiceHUDTextBlock&) = delete;
    VoiceHUDTextBlock& operator=(const VoiceHUDTextBlock&) = delete;

    // The widest line and the height of all lines.
    QSizeF size() const { return size_; }
    // Lines start at the left of `topLeft`, in the painter's pen colour.
    void draw(QPainter& painter, QPointF topLeft) const;

private:
    std::unique_ptr<QTextLayout> layout_;
    QSizeF size_;
};

} // namespace veskaro
