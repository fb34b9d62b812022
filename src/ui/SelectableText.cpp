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

    setPlainText(text);
    if (lineSpacing > 0) {
        QTextCursor cursor(document());
        cursor.select(QTextCursor::Document);
        QTextBlockFormat format;
        format.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
        cursor.mergeBlockFormat(format);
    }
    document()->setModified(false);

    if (!scrolls)
        setSizePolicy([] {
            QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            policy.setHeightForWidth(true);
            return policy;
        }());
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
