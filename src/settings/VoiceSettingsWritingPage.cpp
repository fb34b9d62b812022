#include "settings/VoiceSettingsWritingPage.h"

#include "config/Modes.h"
#include "settings/VoiceSettingsCard.h"
#include "settings/VoiceSettingsLayout.h"
#include "settings/VoiceSettingsTheme.h"
#include "ui/Accessibility.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/SelectableText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace veskaro {

namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }

constexpr int optionPadding = 16;

QFont labelFont() { return ui::systemFont(13, QFont::Medium); }
QFont descriptionFont() { return ui::systemFont(11); }

// A rule across the sample card.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent)
        : QWidget(parent)
    {
        ui::markDecorative(this);
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.1f)); }
};

} // namespace

namespace VoiceSettingsWriting {

std::string_view description(const std::string& key)
{
    if (key == "mail")
        return "相手に送りやすい、丁寧なメール文に。";
    if (key == "chat")
        return "短く自然な、チャットの文章に。";
    if (key == "bullets")
        return "要点を整理して、読みやすい箇条書きに。";
    if (key == "minutes")
        return "決まったことを整理して、議事録の形に。";
    return "言いよどみや言い直しを整え、話した内容を文章に。";
}

std::string_view sample(const std::string& key)
{
    if (key == "mail")
        return "明日の打ち合わせは15時を予定しております。\n事前に資料をお送りいただけますと幸いです。\n"
               "どうぞよろしくお願いいたします。";
    if (key == "chat")
        return "明日の打ち合わせは15時です。資料を先に送ってもらえると助かります！";
    if (key == "bullets")
        return "・打ち合わせ：明日15時\n・資料：打ち合わせ前に送付";
    if (key == "minutes")
        return "【決定事項】\n打ち合わせは明日15時に実施。\n\n【対応事項】\n打ち合わせ前に資料を送付する。";
    return spoken;
}

} // namespace VoiceSettingsWriting

VoiceSettingsModeOption::VoiceSettingsModeOption(std::string key, const QString& label, QWidget* parent)
    : QAbstractButton(parent)
    , key_(std::move(key))
    , description_(ui::qtext(VoiceSettingsWriting::description(key_)))
{
    ui::markSelectable(this);
    setText(label);
    setAccessibleName(u8("書き方：") + label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void VoiceSettingsModeOption::setChosen(bool chosen)
{
    ui::setSelected(this, chosen);
    if (chosen == chosen_)
        return;
    chosen_ = chosen;
    update();
}

QSize VoiceSettingsModeOption::sizeHint() const
{
    const int text = QFontMetrics(labelFont()).height() + 6 + QFontMetrics(descriptionFont()).height();
    return { 400, std::max(21, text) + 2 * optionPadding };
}

void VoiceSettingsModeOption::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 8, 8);
    painter.fillPath(shape, Qt::white);
    painter.setPen(QPen(chosen_ ? QColor::fromRgbF(0, 0, 0, 0.55f) : VoiceSettingsTheme::line(), 1));
    painter.drawPath(shape);
    if (ui::showsFocus(this)) {
        painter.setPen(QPen(QColor::fromRgbF(0.28f, 0.56f, 1.0f, 0.6f), 2));
        painter.drawPath(shape);
    }

    // The ring, 15 across, in its 20 × 21 box; drawn inside so that its thickness stays within.
    const QRectF box(optionPadding, optionPadding, 20, 21);
    const qreal thickness = chosen_ ? 5 : 1;
    const QRectF ring = QRectF(box.center() - QPointF(7.5, 7.5), QSizeF(15, 15))
                            .adjusted(thickness / 2, thickness / 2, -thickness / 2, -thickness / 2);
    painter.setPen(QPen(chosen_ ? VoiceSettingsTheme::ink() : QColor::fromRgbF(0, 0, 0, 0.18f), thickness));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);

    const int textLeft = static_cast<int>(box.right()) + 13;
    const QFontMetrics labelMetrics(labelFont());
    painter.setFont(labelFont());
    painter.setPen(VoiceSettingsTheme::ink());
    painter.drawText(
        QRect(textLeft, optionPadding, width(), labelMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    painter.setFont(descriptionFont());
    painter.setPen(VoiceSettingsTheme::muted());
    const int descriptionTop = optionPadding + labelMetrics.height() + 6;
    painter.drawText(
        QRect(textLeft, descriptionTop, width() - textLeft - optionPadding, QFontMetrics(descriptionFont()).height()),
        Qt::AlignLeft | Qt::AlignVCenter, description_);
    if (chosen_) {
        const QFont badgeFont = ui::systemFont(10, QFont::Medium);
        painter.setFont(badgeFont);
        const QString badge = u8("選択中");
        const int badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(badge);
        painter.drawText(QRect(width() - optionPadding - badgeWidth, optionPadding + 2, badgeWidth,
                             QFontMetrics(badgeFont).height()),
            Qt::AlignLeft | Qt::AlignTop, badge);
    }
}

VoiceSettingsWritingPage::VoiceSettingsWritingPage(VoiceSettingsModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    QVBoxLayout* column = VoiceSettingsLayout::column(this);
    column->addWidget(
        ui::plainLabel(u8("文章の整え方"), ui::systemFont(11, QFont::Medium), VoiceSettingsTheme::muted(), this));
    column->addSpacing(19);

    auto* list = new QVBoxLayout;
    list->setSpacing(10);
    for (const WritingMode& mode : modes()) {
        auto* option = new VoiceSettingsModeOption(mode.key, ui::qtext(mode.label), this);
        connect(option, &QAbstractButton::clicked, this, [this, key = mode.key] { model_.chooseMode(key); });
        list->addWidget(option);
        options_.push_back(option);
    }
    column->addLayout(list);
    column->addSpacing(19);

    auto* sample = new QVBoxLayout;
    sample->setSpacing(10);
    sample->addWidget(
        ui::plainLabel(u8("参考例"), ui::systemFont(11, QFont::Medium), VoiceSettingsTheme::muted(), this));
    auto* card = new VoiceSettingsCard(this);
    auto* inside = new QWidget(card);
    auto* lines = new QVBoxLayout(inside);
    lines->setContentsMargins(17, 17, 17, 17);
    lines->setSpacing(13);
    auto* spokenHeading = new QHBoxLayout;
    spokenHeading->setSpacing(4);
    spokenHeading->addWidget(ui::symbolLabel("waveform", 11, VoiceSettingsTheme::muted(), inside));
    spokenHeading->addWidget(ui::plainLabel(u8("話した内容"), ui::systemFont(11), VoiceSettingsTheme::muted(), inside));
    spokenHeading->addStretch(1);
    lines->addLayout(spokenHeading);
    auto* spoken = new ui::SelectableText(
        ui::qtext(VoiceSettingsWriting::spoken), ui::systemFont(12), VoiceSettingsTheme::ink(), 4, false, inside);
    spoken->setSelectable(false);
    lines->addWidget(spoken);
    lines->addWidget(new Divider(inside));
    outputHeading_ = ui::plainLabel(QString(), ui::systemFont(11), VoiceSettingsTheme::muted(), inside);
    lines->addWidget(outputHeading_);
    output_ = new ui::SelectableText(QString(), ui::systemFont(12), VoiceSettingsTheme::ink(), 5, false, inside);
    lines->addWidget(output_);
    card->add(inside);
    sample->addWidget(card);
    sample->addWidget(ui::plainLabel(
        u8("仕上がりは、話した内容に応じて変わります。 "), ui::systemFont(11), VoiceSettingsTheme::muted(), this));
    column->addLayout(sample);
    column->addStretch(1);

    token_ = model_.observe([this](VoiceSettingsModel::Field field) {
        if (field == VoiceSettingsModel::Field::mode)
            follow();
    });
    follow();
}

VoiceSettingsWritingPage::~VoiceSettingsWritingPage() { model_.unobserve(token_); }

void VoiceSettingsWritingPage::follow()
{
    const std::string& mode = model_.mode();
    for (VoiceSettingsModeOption* option : options_)
        option->setChosen(option->key() == mode);
    const std::string* label = modeLabel(mode);
    outputHeading_->setText(ui::qtext(label ? *label : std::string("そのまま")) + u8("で整えると"));
    output_->replaceText(ui::qtext(VoiceSettingsWriting::sample(mode)));
}

} // namespace veskaro
