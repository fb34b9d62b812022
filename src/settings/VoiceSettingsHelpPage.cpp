#include "settings/VoiceSettingsHelpPage.h"

#include "onboarding/OnboardingWindowController.h"
#include "settings/VoiceSettingsButtons.h"
#include "settings/VoiceSettingsCard.h"
#include "settings/VoiceSettingsKeycap.h"
#include "settings/VoiceSettingsLayout.h"
#include "settings/VoiceSettingsRow.h"
#include "settings/VoiceSettingsTheme.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/SelectableText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace veskaro {

namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }

// The step's number in a faint circle.
class NumberBadge : public QWidget {
public:
    NumberBadge(int number, QWidget* parent)
        : QWidget(parent)
        , number_(QString::number(number))
    {
        setFixedSize(23, 23);
        setAccessibleName(number_);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.045f));
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(VoiceSettingsTheme::ink());
        painter.setFont(ui::systemFont(11, QFont::Medium));
        painter.drawText(rect(), Qt::AlignCenter, number_);
    }

private:
    QString number_;
};

ui::SelectableText* detailText(const QString& text, qreal lineSpacing, QWidget* parent = nullptr)
{
    auto* detail
        = new ui::SelectableText(text, ui::systemFont(12), VoiceSettingsTheme::muted(), lineSpacing, false, parent);
    detail->setSelectable(false);
    return detail;
}

} // namespace

QWidget* VoiceSettingsHelpPage::helpStep(
    int number, const QString& title, ui::SelectableText* detail, std::string_view symbol, QWidget* parent)
{
    auto* step = new QWidget(parent);
    auto* layout = new QHBoxLayout(step);
    layout->setContentsMargins(19, 19, 19, 19);
    layout->setSpacing(13);
    layout->addWidget(new NumberBadge(number, step), 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(7);
    text->addWidget(ui::plainLabel(title, ui::systemFont(13, QFont::Medium), VoiceSettingsTheme::ink(), step));
    detail->setParent(step);
    text->addWidget(detail);
    layout->addLayout(text, 1);
    QLabel* glyph = ui::symbolLabel(symbol, 19, VoiceSettingsTheme::muted(), step);
    glyph->setFixedSize(30, 30);
    layout->addWidget(glyph, 0, Qt::AlignTop);
    return step;
}

VoiceSettingsHelpPage::VoiceSettingsHelpPage(VoiceSettingsModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    QVBoxLayout* column = VoiceSettingsLayout::column(this);

    auto* guide = new VoiceSettingsSubtleButton(u8("案内を開く"));
    connect(
        guide, &QPushButton::clicked, this, [] { OnboardingWindowController::shared().show(OnboardingStep::welcome); });
    auto* guideCard = new VoiceSettingsCard(this);
    guideCard->add(new VoiceSettingsRow(u8("はじめかたの案内"),
        u8("許可・キーの使い方・入力の練習を、動く見本と一緒にもう一度確かめられます。"), guide, guideCard));
    column->addWidget(guideCard);
    column->addSpacing(22);

    auto* steps = new VoiceSettingsCard(this);
    recordDetail_ = detailText(QString(), 4);
    steps->add(helpStep(1, u8("入力したい場所をクリック"),
        detailText(u8("メール、メモ、チャットなど、文字を入力する場所にカーソルを置きます。"), 4), "cursorarrow.click",
        steps));
    steps->add(new VoiceSettingsSeparator(steps));
    steps->add(helpStep(2, u8("録音キーを押して、話す"), recordDetail_, "mic", steps));
    steps->add(new VoiceSettingsSeparator(steps));
    steps->add(helpStep(3, u8("キーを離すと、文章に"),
        detailText(u8("音声を文章に整え、カーソルの位置へ、キーボードと同じように自動入力します。"), 4), "text.cursor",
        steps));
    column->addWidget(steps);
    column->addSpacing(22);

    auto* keys = new VoiceSettingsCard;
    handsFreeKey_ = new VoiceSettingsKeycap(QString());
    keys->add(new VoiceSettingsRow(u8("ハンズフリー"),
        u8("押して開始。もう一度押して終了。録音キーを短く押しても始められます。"), handsFreeKey_, keys));
    cancelSeparator_ = new VoiceSettingsSeparator(keys);
    keys->add(cancelSeparator_);
    cancelRow_ = new VoiceSettingsRow(
        u8("録音をキャンセル"), u8("録音中に押すと、その音声を破棄します。"), new VoiceSettingsKeycap(u8("esc")), keys);
    keys->add(cancelRow_);
    pasteSeparator_ = new VoiceSettingsSeparator(keys);
    keys->add(pasteSeparator_);
    pasteRow_ = new VoiceSettingsRow(u8("最後の文章を貼る"), u8("最後に整えた文章を、今のカーソル位置へ入力します。"),
        new VoiceSettingsKeycap(ui::qtext(KeyCombo::pasteLast.displayName())), keys);
    keys->add(pasteRow_);
    keys->add(new VoiceSettingsSeparator(keys));
    keys->add(new VoiceSettingsRow(u8("いつでも使えるキー"), u8("録音キーの設定にかかわらず使えます。"),
        new VoiceSettingsKeycap(ui::qtext(KeyCombo::controlOptionD.displayName())), keys));
    column->addWidget(VoiceSettingsLayout::titledCard(u8("覚えておくと便利"), keys, this));
    column->addSpacing(22);

    auto* trouble = new QVBoxLayout;
    trouble->setSpacing(9);
    trouble->addWidget(ui::plainLabel(
        u8("思ったように入力できないとき"), ui::systemFont(13, QFont::Medium), VoiceSettingsTheme::ink(), this));
    trouble->addWidget(
        detailText(u8("「設定」でマイクとアクセシビリティの許可を確認してください。固有名詞の誤変換は「単語"
                      "登録」、文章の調子は「書き方」で調整できます。"),
            5, this));
    auto* settings = new VoiceSettingsSubtleButton(u8("設定を確認する"), this);
    connect(settings, &QPushButton::clicked, this, [this] { model_.setSection(VoiceSettingsSection::settings); });
    trouble->addWidget(settings, 0, Qt::AlignLeft);
    auto* latest = new VoiceSettingsSubtleButton(u8("直前の結果を確認する"), this);
    latest->setAccessibleName(u8("直前の録音と入力の結果を見る"));
    connect(latest, &QPushButton::clicked, this, [this] {
        if (auto show = model_.onShowLatestResult)
            show();
    });
    trouble->addWidget(latest, 0, Qt::AlignLeft);
    column->addLayout(trouble);
    column->addStretch(1);

    token_ = model_.observe([this](VoiceSettingsModel::Field field) {
        if (field == VoiceSettingsModel::Field::bindings)
            follow();
    });
    follow();
}

VoiceSettingsHelpPage::~VoiceSettingsHelpPage() { model_.unobserve(token_); }

void VoiceSettingsHelpPage::follow()
{
    const KeyBindings& bindings = model_.bindings();
    recordDetail_->replaceText(ui::qtext(bindings.activateName()) + u8(" を押している間、録音します。"));
    const QString handsFree = ui::qtext(bindings.handsFreeName());
    if (handsFreeKey_->text() != handsFree) {
        handsFreeKey_->setText(handsFree);
        handsFreeKey_->updateGeometry();
    }
    cancelRow_->setVisible(bindings.cancelEnabled);
    cancelSeparator_->setVisible(bindings.cancelEnabled);
    pasteRow_->setVisible(bindings.pasteLastEnabled);
    pasteSeparator_->setVisible(bindings.pasteLastEnabled);
}

} // namespace veskaro
