#include "ui/SelectableText.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>
#include <memory>

namespace veskaro::ui {

SelectableText::SelectableText(
    const QString& text, const QFont& font, const QColor& color, qreal lineSpacing, bool scrolls, QWidget* parent)
    : QTextEdit(parent)
    , scrolls_(scrolls)
    , lineSpacing_(lineSpacing)
{
    setReadOnly(true);
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Reached by clicking, so that opening a window does not put a caret into its texts.
    setFocusPolicy(Qt::ClickFocus);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setFont(font);
    document()->setDefaultFont(font);
    document()->setDocumentMargin(0);

    QPalette colors = palette();
    colors.setColor(QPalette::Text, color);
    colors.setColor(QPalette::Base, Qt::transparent);
    setPalette(colors);
    viewport()->setAutoFillBackground(false);

    replaceText(text);

    if (!scrolls)
        setSizePolicy([] {
            QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            policy.setHeightForWidth(true);
            return policy;
        }());
}

void SelectableText::replaceText(const QString& text)
{
    if (text == toPlainText())
        return;
    setPlainText(text);
    applyFormat();
    document()->setModified(false);
    updateGeometry();
}

void SelectableText::applyFormat()
{
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    if (lineSpacing_ > 0)
        format.setLineHeight(lineSpacing_, QTextBlockFormat::LineDistanceHeight);
    format.setAlignment(alignment_);
    cursor.mergeBlockFormat(format);
}

void SelectableText::setParagraphAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    applyFormat();
}

void SelectableText::setSelectable(bool selectable)
{
    setTextInteractionFlags(
        selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard : Qt::NoTextInteraction);
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    viewport()->setCursor(selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
}

bool SelectableText::hasHeightForWidth() const { return !scrolls_; }

int SelectableText::heightForWidth(int width) const
{
    std::unique_ptr<QTextDocument> layout(document()->clone());
    layout->setTextWidth(width - 2 * frameWidth());
    return static_cast<int>(std::ceil(layout->size().height())) + 2 * frameWidth();
}

QSize SelectableText::sizeHint() const
{
    if (scrolls_)
        return QTextEdit::sizeHint();
    const int width = 300;
    return { width, heightForWidth(width) };
}

QSize SelectableText::minimumSizeHint() const
{
    if (scrolls_)
        return QTextEdit::minimumSizeHint();
    return { 40, fontMetrics().lineSpacing() };
}

} // namespace veskaro::ui
