#include "settings/VoiceSettingsVocabEditor.h"

#include "settings/VoiceSettingsButtons.h"
#include "settings/VoiceSettingsTheme.h"
#include "ui/Colors.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/RoundedBox.h"
#include "ui/SelectableText.h"
#include "vocabulary/UnicodeText.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QVBoxLayout>

namespace veskaro {

namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }

QString trimmed(const QString& text)
{
    const std::string bytes = text.toStdString();
    return ui::qtext(unicode::trimWhitespaceAndNewlines(bytes));
}

// The preview's faint box.
class PreviewBox : public QWidget {
public:
    explicit PreviewBox(QWidget* parent)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, 0.035f));
    }
};

QLineEdit* field(const QString& placeholder, const QString& name, const QString& text, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setPlaceholderText(placeholder);
    edit->setAccessibleName(name);
    edit->setFont(ui::systemFont(13));
    edit->setMinimumHeight(30);
    edit->setStyleSheet(QStringLiteral(
        "QLineEdit { background: white; border: 1px solid rgba(0, 0, 0, 46); border-radius: 6px; padding: 3px 8px; }"
        "QLineEdit:focus { border: 2px solid rgba(71, 143, 255, 170); padding: 2px 7px; }"));
    return edit;
}

QWidget* labelled(QWidget* heading, QLineEdit* edit, const QString& hint, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    heading->setParent(block);
    layout->addWidget(heading);
    edit->setParent(block);
    layout->addWidget(edit);
    layout->addWidget(ui::plainLabel(hint, ui::systemFont(11), VoiceSettingsTheme::muted(), block));
    return block;
}

} // namespace

VoiceSettingsVocabEditor::VoiceSettingsVocabEditor(
    VoiceSettingsVocabDraft draft, Save onSave, const QString& word, const QString& readings, QWidget* parent)
    : VoiceSettingsSheet(20, parent)
    , draft_(std::move(draft))
    , onSave_(std::move(onSave))
{
    QVBoxLayout* column = this->column();

    auto* heading = new QVBoxLayout;
    heading->setSpacing(7);
    heading->addWidget(ui::plainLabel(draft_.row ? u8("単語を編集") : u8("単語を追加"),
        ui::systemFont(20, QFont::DemiBold), VoiceSettingsTheme::ink(), this));
    heading->addWidget(ui::plainLabel(
        u8("話した言葉を、決まった表記で入力します。 "), ui::systemFont(12), VoiceSettingsTheme::muted(), this));
    column->addLayout(heading);

    word_ = field(u8("例：VESKARO AI"), u8("登録する表記"), word, this);
    column->addWidget(labelled(ui::plainLabel(u8("表記"), ui::systemFont(12, QFont::Medium), VoiceSettingsTheme::ink()),
        word_, u8("入力してほしい形を、1〜50文字で。 "), this));

    auto* readingsHeading = new QWidget;
    auto* readingsLine = new QHBoxLayout(readingsHeading);
    readingsLine->setContentsMargins(0, 0, 0, 0);
    readingsLine->setSpacing(6);
    readingsLine->addWidget(
        ui::plainLabel(u8("読み"), ui::systemFont(12, QFont::Medium), VoiceSettingsTheme::ink(), readingsHeading));
    readingsLine->addWidget(
        ui::plainLabel(u8("任意"), ui::systemFont(10), VoiceSettingsTheme::muted(), readingsHeading));
    readingsLine->addStretch(1);
    readings_
        = field(u8("例：べすかろえーあい, ベスカロエーアイ"), u8("単語の読み、複数はカンマで区切る"), readings, this);
    column->addWidget(labelled(readingsHeading, readings_, u8("2〜50文字の読みを、カンマで区切って5つまで。 "), this));

    auto* box = new PreviewBox(this);
    auto* boxLine = new QHBoxLayout(box);
    boxLine->setContentsMargins(12, 12, 12, 12);
    boxLine->setSpacing(8);
    boxLine->addWidget(ui::symbolLabel("arrow.right", 12, VoiceSettingsTheme::muted(), box), 0, Qt::AlignTop);
    preview_ = new ui::SelectableText(QString(), ui::systemFont(12), VoiceSettingsTheme::ink(), 0, false, box);
    preview_->setMaximumHeight(preview_->fontMetrics().lineSpacing() * 3);
    boxLine->addWidget(preview_, 1);
    column->addWidget(box);

    error_ = ui::plainLabel(QString(), ui::systemFont(12), ui::errorColor(), this);
    error_->setWordWrap(true);
    error_->hide();
    column->addWidget(error_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->setSpacing(10);
    auto* cancelButton = new VoiceSettingsSubtleButton(u8("キャンセル"), this);
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    auto* saveButton = new VoiceSettingsPrimaryButton(u8("保存"), {}, this);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    buttons->addWidget(cancelButton);
    buttons->addWidget(saveButton);
    column->addLayout(buttons);

    for (QKeySequence key : { QKeySequence(Qt::Key_Escape) }) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { cancel(); });
    }
    for (QKeySequence key : { QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter) }) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { save(); });
    }
    connect(word_, &QLineEdit::textChanged, this, [this] { updatePreview(); });
    connect(readings_, &QLineEdit::textChanged, this, [this] { updatePreview(); });
    updatePreview();
}

QString VoiceSettingsVocabEditor::preview(const QString& word, const QString& readings)
{
    const QString w = trimmed(word);
    const QString r = trimmed(readings);
    if (w.isEmpty())
        return u8("登録する表記を入力してください");
    return r.isEmpty() ? w : r + u8(" → ") + w;
}

void VoiceSettingsVocabEditor::updatePreview() { preview_->replaceText(preview(word_->text(), readings_->text())); }

void VoiceSettingsVocabEditor::save()
{
    std::optional<std::string> message
        = onSave_ ? onSave_(word_->text().toStdString(), readings_->text().toStdString()) : std::nullopt;
    if (!message) {
        error_->hide();
        if (auto dismiss = onDismiss)
            dismiss();
        return;
    }
    error_->setText(ui::qtext(*message));
    error_->setAccessibleName(u8("入力エラー：") + ui::qtext(*message));
    error_->show();
}

void VoiceSettingsVocabEditor::cancel()
{
    if (auto dismiss = onDismiss)
        dismiss();
}

} // namespace veskaro
