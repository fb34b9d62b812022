#include "vocabulary/VocabWindow.h"

#include "ui/Colors.h"
#include "ui/Fonts.h"
#include "ui/Windows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>
#include <QVBoxLayout>

namespace veskaro {

namespace {

QLabel* wrappingLabel(const char* text, const QFont& font, QWidget* parent, bool secondary)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    if (secondary) {
        QPalette colors = label->palette();
        colors.setColor(QPalette::WindowText, ui::secondaryLabel(colors));
        label->setPalette(colors);
    }
    return label;
}

// The editing commands of the text view, in Japanese. Their keys are the text view's own (Ctrl+Z,
// Ctrl+Shift+Z, Ctrl+X, Ctrl+C, Ctrl+V, Ctrl+A), so the menu only lists them.
void addEditMenu(QPlainTextEdit* text)
{
    text->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(text, &QWidget::customContextMenuRequested, text, [text](const QPoint& at) {
        QMenu menu(text);
        auto add = [&](const char* title, QKeySequence::StandardKey key, bool enabled, auto run) {
            QAction* action = menu.addAction(QString::fromUtf8(title), text, run);
            action->setShortcut(key);
            action->setShortcutVisibleInContextMenu(true);
            action->setEnabled(enabled);
        };
        const bool selected = text->textCursor().hasSelection();
        add("取り消す", QKeySequence::Undo, text->document()->isUndoAvailable(), [text] { text->undo(); });
        add("やり直す", QKeySequence::Redo, text->document()->isRedoAvailable(), [text] { text->redo(); });
        menu.addSeparator();
        add("カット", QKeySequence::Cut, selected, [text] { text->cut(); });
        add("コピー", QKeySequence::Copy, selected, [text] { text->copy(); });
        add("ペースト", QKeySequence::Paste, text->canPaste(), [text] { text->paste(); });
        add("すべてを選択", QKeySequence::SelectAll, true, [text] { text->selectAll(); });
        menu.exec(text->viewport()->mapToGlobal(at));
    });
}

// The editing area: text inset 4 across and 6 down (the document margin gives 4 on every side, the
// viewport 2 more above and below).
class TextArea : public QPlainTextEdit {
public:
    explicit TextArea(QWidget* parent)
        : QPlainTextEdit(parent)
    {
        document()->setDocumentMargin(4);
        setViewportMargins(0, 2, 0, 2);
    }
};

} // namespace

VocabWindow::VocabWindow(QWidget* parent)
    : QWidget(parent)
{
    ui::setUpDocumentWindow(this, "単語登録", { 540, 520 }, { 540, 440 });

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 18, 20, 16);
    stack->setSpacing(10);

    stack->addWidget(
        wrappingLabel("固有名詞・社内用語・人名など、決まった表記で書いてほしい言葉を1行に1つ登録します。"
                      "聞き間違えやすい読みがあれば「読み → 表記」の形で書くと、その読みもこの表記に直します"
                      "（読みが複数なら「,」か「、」で区切ります）。",
            ui::systemFont(13), this, false));
    stack->addWidget(
        wrappingLabel("例）\nVESKARO AI\nベスカロ, べすかろ → VESKARO\n# 「#」で始まる行はメモ（送られません）",
            ui::monospacedFont(12), this, true));
    stack->addWidget(wrappingLabel("区切りは → / -> / => / = のどれでも可。最大100語、表記は50文字まで、"
                                   "読みは1語につき5つまで（各2〜50文字）。",
        ui::systemFont(11), this, true));

    textView_ = new TextArea(this);
    textView_->setFont(ui::monospacedFont(13));
    textView_->setFrameShape(QFrame::StyledPanel);
    textView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    textView_->setMinimumHeight(180);
    textView_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    addEditMenu(textView_);
    connect(textView_, &QPlainTextEdit::textChanged, this, [this] { run(onTextChanged); });
    stack->addWidget(textView_, 1);

    statusLabel_ = new QLabel(this);
    statusLabel_->setTextFormat(Qt::PlainText);
    statusLabel_->setWordWrap(true);
    statusLabel_->setFont(ui::systemFont(12, QFont::Medium));
    stack->addWidget(statusLabel_);

    stack->addWidget(wrappingLabel("登録した単語はこのMacにだけ保存されます。文字起こしのたびに一緒に送りますが、"
                                   "サーバーには保存しません。",
        ui::systemFont(11), this, true));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    cancelButton_ = new QPushButton(QString::fromUtf8("キャンセル"), this);
    connect(cancelButton_, &QPushButton::clicked, this, [this] { run(onCancel); });
    buttons->addWidget(cancelButton_);
    saveButton_ = new QPushButton(QString::fromUtf8("保存（⌘S）"), this);
    // Filled with the accent colour, as a tinted default button; styles only lighten a palette colour.
    const QColor accent = ui::accent();
    saveButton_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid %2;"
                                              " border-radius: 5px; padding: 3px 14px; }"
                                              " QPushButton:pressed { background: %2; }")
                                   .arg(accent.name(), accent.darker(120).name()));
    saveButton_->setDefault(true);
    connect(saveButton_, &QPushButton::clicked, this, [this] { run(onSave); });
    buttons->addWidget(saveButton_);
    stack->addLayout(buttons);

    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this, [this] { run(onSave); });
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, [this] { run(onCancel); });
    connect(new QShortcut(QKeySequence::Close, this), &QShortcut::activated, this, [this] { run(onCancel); });
}

void VocabWindow::run(const std::function<void()>& callback) const
{
    if (auto copy = callback)
        copy();
}

void VocabWindow::fill(const std::string& text)
{
    textView_->setPlainText(QString::fromStdString(text));
    textView_->document()->clearUndoRedoStacks();
}

std::string VocabWindow::text() const
{
    // The raw text, so that no-break spaces stay as typed; paragraph and line separators are the
    // line breaks the user sees.
    QString text = textView_->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text.toStdString();
}

void VocabWindow::setStatus(const VocabStatus& status)
{
    statusLabel_->setText(QString::fromStdString(status.text));
    QPalette colors = statusLabel_->palette();
    colors.setColor(QPalette::WindowText, status.warning ? ui::warnColor() : ui::secondaryLabel(palette()));
    statusLabel_->setPalette(colors);
}

} // namespace veskaro
