#include "settings/VoiceSettingsDictionaryPage.h"

#include "settings/VoiceSettingsButtons.h"
#include "settings/VoiceSettingsCard.h"
#include "settings/VoiceSettingsLayout.h"
#include "settings/VoiceSettingsTheme.h"
#include "ui/Colors.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/RoundedBox.h"
#include "ui/SelectableText.h"
#include "vocabulary/VocabParser.h"
#include "vocabulary/VocabWindow.h" // the controller's header needs the complete window type
#include "vocabulary/VocabWindowController.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace veskaro {

namespace {

using Field = VoiceSettingsModel::Field;

QString u8(const char* text) { return QString::fromUtf8(text); }

// The search field's frame: white with a rounded outline.
class SearchFrame : public QWidget {
public:
    explicit SearchFrame(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(34);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.fillPath(shape, Qt::white);
        painter.setPen(QPen(VoiceSettingsTheme::line(), 1));
        painter.drawPath(shape);
    }
};

// A text cut after `lines` lines.
QLabel* wrappedLabel(const QString& text, const QFont& font, const QColor& color, int lines, QWidget* parent)
{
    QLabel* label = ui::plainLabel(text, font, color, parent);
    label->setWordWrap(true);
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QString joined(const std::vector<std::string>& pieces, const char* separator)
{
    QStringList list;
    for (const std::string& piece : pieces)
        list << ui::qtext(piece);
    return list.join(u8(separator));
}

} // namespace

VoiceSettingsDictionaryPage::VoiceSettingsDictionaryPage(VoiceSettingsModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    QVBoxLayout* column = VoiceSettingsLayout::column(this);

    auto* searchLine = new QHBoxLayout;
    searchLine->setSpacing(10);
    auto* frame = new SearchFrame(this);
    auto* inside = new QHBoxLayout(frame);
    inside->setContentsMargins(11, 0, 11, 0);
    inside->setSpacing(7);
    inside->addWidget(ui::symbolLabel("magnifyingglass", 13, VoiceSettingsTheme::muted(), frame));
    search_ = new QLineEdit(frame);
    search_->setFrame(false);
    search_->setPlaceholderText(u8("単語や読みを検索"));
    search_->setAccessibleName(u8("登録単語を検索"));
    search_->setFont(ui::systemFont(13));
    QPalette colors = search_->palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    search_->setPalette(colors);
    connect(
        search_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setSearch(text.toStdString()); });
    inside->addWidget(search_, 1);
    clear_ = new VoiceSettingsSymbolButton(
        "xmark.circle.fill", 13, { 20, 20 }, VoiceSettingsTheme::muted(), u8("検索をクリア"), frame);
    connect(clear_, &QPushButton::clicked, this, [this] { model_.setSearch(std::string()); });
    inside->addWidget(clear_);
    searchLine->addWidget(frame, 1);
    add_ = new VoiceSettingsPrimaryButton(u8("単語を追加"), "plus", this);
    connect(add_, &QPushButton::clicked, this, [this] { addWord(); });
    searchLine->addWidget(add_);
    column->addLayout(searchLine);

    // ⌘N of the platform: while this section is on screen in the active window.
    auto* addShortcut = new QAction(this);
    addShortcut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    addShortcut->setShortcutContext(Qt::WindowShortcut);
    connect(addShortcut, &QAction::triggered, this, [this] { addWord(); });
    addAction(addShortcut);

    column->addSpacing(18);
    auto* header = new QHBoxLayout;
    header->addWidget(
        ui::plainLabel(u8("登録した単語"), ui::systemFont(11, QFont::Medium), VoiceSettingsTheme::muted(), this));
    header->addStretch(1);
    count_ = ui::plainLabel(QString(), ui::systemFont(11), VoiceSettingsTheme::muted(), this);
    header->addWidget(count_);
    column->addLayout(header);
    column->addSpacing(11);

    card_ = new VoiceSettingsCard(this);
    column->addWidget(card_);

    warnings_ = new QWidget(this);
    auto* warningLines = new QVBoxLayout(warnings_);
    warningLines->setContentsMargins(0, 18, 0, 0);
    warningLines->setSpacing(5);
    invalidLines_ = ui::plainLabel(QString(), ui::systemFont(11), ui::warnColor(), warnings_);
    invalidLines_->setWordWrap(true);
    truncated_ = ui::plainLabel(u8("100語を超えた単語は音声入力に使われません。一括編集で整理できます。"),
        ui::systemFont(11), ui::warnColor(), warnings_);
    truncated_->setWordWrap(true);
    warningLines->addWidget(invalidLines_);
    warningLines->addWidget(truncated_);
    column->addWidget(warnings_);

    column->addSpacing(18);
    auto* footer = new QVBoxLayout;
    footer->setSpacing(8);
    QLabel* note = ui::plainLabel(u8("登録内容はこのMacに保存され、音声入力時に一緒に送信されます。"),
        ui::systemFont(11), VoiceSettingsTheme::muted(), this);
    note->setWordWrap(true);
    footer->addWidget(note);
    auto* bulk = new VoiceSettingsTextButton(
        u8("テキストで一括編集…"), ui::systemFont(11), VoiceSettingsTheme::muted(), true, this);
    connect(bulk, &QPushButton::clicked, this, [] { VocabWindowController::shared().show(); });
    footer->addWidget(bulk, 0, Qt::AlignLeft);
    column->addLayout(footer);
    column->addStretch(1);

    token_ = model_.observe([this](Field field) {
        if (field == Field::vocabText || field == Field::search)
            follow();
    });
    follow();
}

VoiceSettingsDictionaryPage::~VoiceSettingsDictionaryPage() { model_.unobserve(token_); }

void VoiceSettingsDictionaryPage::addWord() { model_.setVocabEditor(VoiceSettingsVocabDraft::make(std::nullopt)); }

void VoiceSettingsDictionaryPage::follow()
{
    const QString search = ui::qtext(model_.search());
    // Set only when it differs, so that the caret stays where the user is typing.
    if (search_->text() != search)
        search_->setText(search);
    clear_->setVisible(!model_.search().empty());

    const VocabParseResult parsed = VocabParser::parseDetailed(model_.vocabText());
    count_->setText(QString::number(parsed.entries.size()) + u8(" / 100 語"));
    std::vector<std::string> numbers;
    for (std::size_t line : parsed.invalidLines)
        numbers.push_back(std::to_string(line));
    invalidLines_->setText(
        u8("一括編集の ") + joined(numbers, ", ") + u8(" 行目は読み取れません。内容を確認してください。"));
    invalidLines_->setVisible(!parsed.invalidLines.empty());
    truncated_->setVisible(parsed.truncated);
    warnings_->setVisible(!parsed.invalidLines.empty() || parsed.truncated);

    const std::vector<VoiceSettingsVocabRow> all = model_.vocabRows();
    const std::vector<VoiceSettingsVocabRow> rows = model_.filteredVocabRows();
    const Content content = all.empty() ? Content::empty : rows.empty() ? Content::noMatch : Content::list;
    std::vector<std::string> ids;
    if (content == Content::list)
        for (const VoiceSettingsVocabRow& row : rows)
            ids.push_back(row.id());
    if (content != shown_ || ids != shownIds_)
        fillCard(content, rows);
    shown_ = content;
    shownIds_ = std::move(ids);
}

void VoiceSettingsDictionaryPage::fillCard(Content content, const std::vector<VoiceSettingsVocabRow>& rows)
{
    card_->clear();
    if (content == Content::empty) {
        card_->add(makeEmptyState());
        return;
    }
    if (content == Content::noMatch) {
        card_->add(makeNoMatchState());
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0)
            card_->add(new VoiceSettingsSeparator(card_));
        card_->add(makeRow(rows[i]));
    }
}

QWidget* VoiceSettingsDictionaryPage::makeRow(const VoiceSettingsVocabRow& row)
{
    auto* widget = new QWidget(card_);
    widget->setMinimumHeight(59);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(16, 11, 16, 11);
    layout->setSpacing(12);

    auto* text = new QVBoxLayout;
    text->setSpacing(5);
    auto* wordLine = new QHBoxLayout;
    wordLine->setSpacing(8);
    const QString word = ui::qtext(row.entry.word);
    wordLine->addWidget(wrappedLabel(word, ui::systemFont(13, QFont::Medium), VoiceSettingsTheme::ink(), 2, widget), 1);
    if (!row.isActive)
        wordLine->addWidget(ui::plainLabel(u8("100語を超過"), ui::systemFont(10), ui::warnColor(), widget));
    text->addLayout(wordLine);
    if (!row.entry.soundsLike.empty())
        text->addWidget(wrappedLabel(
            joined(row.entry.soundsLike, "、"), ui::systemFont(11), VoiceSettingsTheme::muted(), 2, widget));
    layout->addLayout(text, 1); // the spacing after it is more than the 8 the text keeps free

    auto* edit = new VoiceSettingsSymbolButton(
        "pencil", 13, { 26, 28 }, VoiceSettingsTheme::muted(), word + u8("を編集"), widget);
    edit->setToolTip(u8("編集"));
    connect(
        edit, &QPushButton::clicked, this, [this, row] { model_.setVocabEditor(VoiceSettingsVocabDraft::make(row)); });
    auto* remove = new VoiceSettingsSymbolButton(
        "trash", 13, { 26, 28 }, VoiceSettingsTheme::muted(), word + u8("を削除"), widget);
    remove->setToolTip(u8("削除"));
    connect(remove, &QPushButton::clicked, this, [this, row] { model_.setPendingDelete(row); });
    layout->addWidget(edit);
    layout->addWidget(remove);
    return widget;
}

QWidget* VoiceSettingsDictionaryPage::makeEmptyState()
{
    auto* state = new QWidget(card_);
    auto* layout = new QVBoxLayout(state);
    layout->setContentsMargins(0, 38, 0, 38);
    layout->setSpacing(12);
    QLabel* symbol = ui::symbolLabel("character.book.closed", 27, VoiceSettingsTheme::muted(), state);
    layout->addWidget(symbol, 0, Qt::AlignHCenter);
    layout->addWidget(ui::plainLabel(u8("あなたの言葉を、正しい表記で"), ui::systemFont(15, QFont::Medium),
                          VoiceSettingsTheme::ink(), state),
        0, Qt::AlignHCenter);
    auto* lines = new ui::SelectableText(
        u8("会社名、人の名前、よく使う専門用語。\n読みも登録すると、聞き間違いを直しやすくなります。"),
        ui::systemFont(12), VoiceSettingsTheme::muted(), 4, false, state);
    lines->setSelectable(false);
    lines->setParagraphAlignment(Qt::AlignHCenter);
    layout->addWidget(lines);
    auto* first = new VoiceSettingsSubtleButton(u8("最初の単語を追加"), state);
    connect(first, &QPushButton::clicked, this, [this] { addWord(); });
    layout->addWidget(first, 0, Qt::AlignHCenter);
    return state;
}

QWidget* VoiceSettingsDictionaryPage::makeNoMatchState()
{
    auto* state = new QWidget(card_);
    auto* layout = new QVBoxLayout(state);
    layout->setContentsMargins(0, 38, 0, 38);
    layout->setSpacing(9);
    layout->addWidget(ui::plainLabel(u8("一致する単語がありません"), ui::systemFont(14, QFont::Medium),
                          VoiceSettingsTheme::ink(), state),
        0, Qt::AlignHCenter);
    layout->addWidget(ui::plainLabel(u8("別の表記や読みで検索してください。 "), ui::systemFont(12),
                          VoiceSettingsTheme::muted(), state),
        0, Qt::AlignHCenter);
    return state;
}

} // namespace veskaro
