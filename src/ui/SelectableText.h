#pragma once

#include <QTextEdit>

namespace veskaro::ui {

// Plain text that the user can select and copy, wrapping onto as many lines as it needs. The text is
// always shown verbatim, never read as markup. `lineSpacing` is the extra space between lines.
// Unless `scrolls`, the widget is exactly as tall as its text.
class SelectableText : public QTextEdit {
public:
    SelectableText(const QString& text, const QFont& font, const QColor& color, qreal lineSpacing = 0,
        bool scrolls = false, QWidget* parent = nullptr);

    // Replaces the text, keeping the line spacing.
    void replaceText(const QString& text);
    // A paragraph of our own that is read but not selected (no caret, no focus).
    void setSelectable(bool selectable);
    void setParagraphAlignment(Qt::Alignment alignment);

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void applyFormat();

    bool scrolls_;
    qreal lineSpacing_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
};

} // namespace veskaro::ui
