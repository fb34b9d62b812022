#include "lastresult/LastTextWidget.h"

#include "ui/Colors.h"
#include "ui/Fonts.h"
#include "ui/RoundedBox.h"
#include "ui/SelectableText.h"
#include "ui/Symbols.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>
#include <QVBoxLayout>

namespace veskaro {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

QColor secondary() { return ui::secondaryLabel(ui::lightPalette()); }

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* result = new QLabel(text, parent);
    result->setTextFormat(Qt::PlainText);
    result->setFont(font);
    QPalette colors = result->palette();
    colors.setColor(QPalette::WindowText, color);
    result->setPalette(colors);
    return result;
}

QLabel* heading(const char* text, QWidget* parent)
{
    return label(QString::fromUtf8(text), ui::systemFont(11, QFont::Medium), secondary(), parent);
}

// A symbol drawn as a glyph of the icon font; decoration only, so it carries no accessible name.
QLabel* symbol(const char* name, int size, QWidget* parent)
{
    QLabel* glyph = label(ui::symbolGlyph(name), ui::symbolFont(size), secondary(), parent);
    glyph->setAccessibleName(QString());
    return glyph;
}

} // namespace

LastTextWidget::LastTextWidget(LastTextView view, std::optional<std::string> pasteHint, QWidget* parent)
    : QWidget(parent)
    , view_(std::move(view))
{
    QPalette colors = ui::lightPalette();
    colors.setColor(QPalette::Window, QColor::fromRgbF(0.981f, 0.981f, 0.981f));
    setPalette(colors);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(label(QString::fromUtf8("直前の結果"), ui::systemFont(21, QFont::DemiBold), Qt::black, this));
    column->addWidget(makeStatusBox());
    column->addWidget(view_.hasText() ? makeTextArea(pasteHint) : makeNotice(), 1);
    column->addLayout(makeFooter());
}

QWidget* LastTextWidget::makeStatusBox()
{
    auto* box = new ui::RoundedBox(this);
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(15, 15, 15, 15);
    lines->setSpacing(9);

    auto* caption = new QHBoxLayout;
    caption->setSpacing(4);
    caption->addWidget(symbol("info.circle", 12, box));
    caption->addWidget(heading("状態", box));
    caption->addStretch(1);
    lines->addLayout(caption);

    const QString status = qs(view_.displayedStatus());
    auto* statusText = new ui::SelectableText(status, ui::systemFont(13, QFont::Medium), Qt::black, 0, false, box);
    statusText->setAccessibleName(QString::fromUtf8("直前の状態：") + status);
    lines->addWidget(statusText);

    if (const auto detail = view_.displayedDetail()) {
        auto* divider = new QFrame(box);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Plain);
        divider->setFixedHeight(1);
        QPalette line = divider->palette();
        line.setColor(QPalette::WindowText, QColor(0, 0, 0, 26));
        divider->setPalette(line);
        lines->addSpacing(2);
        lines->addWidget(divider);
        lines->addSpacing(2);
        lines->addWidget(heading("詳細", box));
        auto* detailText = new ui::SelectableText(qs(*detail), ui::systemFont(11), secondary(), 4, false, box);
        detailText->setAccessibleName(QString::fromUtf8("結果の詳細：") + qs(*detail));
        lines->addWidget(detailText);
    }
    return box;
}

QWidget* LastTextWidget::makeTextArea(const std::optional<std::string>& pasteHint)
{
    auto* area = new QWidget(this);
    auto* parts = new QVBoxLayout(area);
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(8);
    parts->addWidget(heading("認識した文章", area));
    if (pasteHint) {
        QLabel* hint = label(qs(*pasteHint), ui::systemFont(12), secondary(), area);
        hint->setWordWrap(true);
        parts->addWidget(hint);
    }

    auto* box = new ui::RoundedBox(area);
    auto* inside = new QVBoxLayout(box);
    // One pixel keeps the scroll bar inside the outline; the document margin makes up the inset of 15.
    inside->setContentsMargins(1, 1, 1, 1);
    auto* text = new ui::SelectableText(qs(*view_.text), ui::systemFont(14), Qt::black, 6, true, box);
    text->document()->setDocumentMargin(14);
    inside->addWidget(text);
    parts->addWidget(box, 1);
    return area;
}

QWidget* LastTextWidget::makeNotice()
{
    auto* box = new ui::RoundedBox(this);
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(15, 20, 15, 20);
    lines->setSpacing(10);
    lines->addStretch(1);
    for (QLabel* line : {
             symbol("text.alignleft", 23, box),
             label(QString::fromUtf8("表示できる文章がありません"), ui::systemFont(13, QFont::Medium), Qt::black, box),
             label(QString::fromUtf8("上の状態と詳細をご確認ください。"), ui::systemFont(12), secondary(), box),
         }) {
        line->setAlignment(Qt::AlignHCenter);
        lines->addWidget(line);
    }
    lines->addStretch(1);
    return box;
}

QLayout* LastTextWidget::makeFooter()
{
    auto* footer = new QHBoxLayout;
    footer->addWidget(label(QString::fromUtf8("この起動中だけ保持します"), ui::systemFont(11), secondary(), this));
    footer->addStretch(1);
    auto* close = new QPushButton(QString::fromUtf8("閉じる"), this);
    connect(close, &QPushButton::clicked, this, [this] {
        if (view_.close)
            view_.close();
    });
    footer->addWidget(close);
    // The window's cancel action: Esc presses "閉じる".
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, close, &QPushButton::click);
    return footer;
}

} // namespace veskaro
