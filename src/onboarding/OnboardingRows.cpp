#include "onboarding/OnboardingRows.h"

#include "bar/HUD.h"
#include "onboarding/DemoPieces.h"
#include "onboarding/OnboardingModel.h"
#include "settings/VoiceSettingsButtons.h"
#include "settings/VoiceSettingsKeycap.h"
#include "settings/VoiceSettingsTheme.h"
#include "ui/Accessibility.h"
#include "ui/Colors.h"
#include "ui/Labels.h"
#include "ui/SelectableText.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace veskaro::OnboardingRows {

namespace VT = VoiceSettingsTheme;

namespace {

// Items are centred vertically unless added with an alignment of their own.
QHBoxLayout* row(QWidget* owner, int spacing)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QVBoxLayout* column(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QColor orangeTint()
{
    QColor tint = ui::warnColor();
    tint.setAlphaF(0.08f);
    return tint;
}

// The round badge of a practice task: its number, or a white check mark on the success colour.
class TaskBadge final : public QWidget {
public:
    explicit TaskBadge(int number)
        : number_(number)
    {
        setFixedSize(22, 22);
        ui::markDecorative(this);
    }
    void setDone(bool done)
    {
        done_ = done;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(done_ ? ui::successColor() : black(0.06));
        painter.drawEllipse(QRectF(rect()));
        if (done_) {
            painter.setFont(ui::symbolFont(13));
            painter.setPen(Qt::white);
            painter.drawText(rect(), Qt::AlignCenter, ui::symbolGlyph("checkmark"));
        } else {
            painter.setFont(stageFont(11, QFont::Medium));
            painter.setPen(VoiceSettingsTheme::ink());
            painter.drawText(rect(), Qt::AlignCenter, QString::number(number_));
        }
    }

private:
    int number_;
    bool done_ = false;
};

} // namespace

QColor hintBlue() { return srgb(0.24, 0.52, 0.90); }

Box::Box(QColor fill, std::optional<QColor> outline, double radius, QMargins margins, QWidget* parent)
    : QWidget(parent)
    , fill_(fill)
    , outline_(outline)
    , radius_(radius)
{
    content_ = new QVBoxLayout(this);
    content_->setContentsMargins(margins);
    content_->setSpacing(0);
}

void Box::setColors(QColor fill, std::optional<QColor> outline)
{
    fill_ = fill;
    outline_ = outline;
    update();
}

void Box::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(outline_ ? QPen(*outline_, 1) : QPen(Qt::NoPen));
    painter.setBrush(fill_);
    painter.drawRoundedRect(face, radius_, radius_);
}

QLabel* text(const QString& content, const QFont& font, std::optional<QColor> color)
{
    return ui::plainLabel(content, font, color.value_or(VT::ink()));
}

ui::SelectableText* paragraph(
    const QString& content, const QFont& font, std::optional<QColor> color, double lineSpacing)
{
    auto* shown = new ui::SelectableText(content, font, color.value_or(VT::ink()), lineSpacing);
    shown->setSelectable(false);
    // A fixed height would be the one at the text's default width: narrower, it must grow.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    shown->setSizePolicy(policy);
    return shown;
}

QLabel* symbol(std::string_view name, int size, const QColor& color) { return ui::symbolLabel(name, size, color); }

QWidget* heading(const QString& title, const QString& detail)
{
    auto* block = new QWidget;
    auto* layout = column(block, 12);
    layout->addWidget(paragraph(title, stageFont(25, QFont::DemiBold), std::nullopt, 0));
    layout->addWidget(paragraph(detail, stageFont(13), VT::muted(), 5));
    return block;
}

QWidget* checkRow(std::string_view name, const QString& content)
{
    auto* line = new QWidget;
    auto* layout = row(line, 10);
    QLabel* icon = symbol(name, 12, VT::muted());
    icon->setFixedWidth(18);
    layout->addWidget(icon);
    layout->addWidget(text(content, stageFont(12)));
    layout->addStretch(1);
    return line;
}

QWidget* numbered(int number, const QString& content)
{
    auto* line = new QWidget;
    auto* layout = row(line, 9);
    auto* badge = new Box(black(0.05), std::nullopt, 9, {});
    badge->setFixedSize(18, 18);
    QLabel* digits = text(QString::number(number), stageFont(10, QFont::Medium));
    digits->setAlignment(Qt::AlignCenter);
    badge->content()->addWidget(digits);
    layout->addWidget(badge, 0, Qt::AlignTop);
    layout->addWidget(paragraph(content, stageFont(12), std::nullopt, 0), 1);
    return line;
}

QWidget* notice(const QString& message, const QString& button, std::function<void()> action)
{
    auto* strip = new Box(orangeTint(), std::nullopt, 8, QMargins(10, 10, 10, 10));
    auto* line = new QWidget;
    auto* layout = row(line, 10);
    layout->addWidget(symbol("exclamationmark.circle", 13, ui::warnColor()));
    layout->addWidget(paragraph(message, stageFont(11), std::nullopt, 0), 1);
    layout->addSpacing(4);
    auto* press = new VoiceSettingsSubtleButton(button);
    QObject::connect(press, &QPushButton::clicked, press, [action = std::move(action)] { action(); });
    layout->addWidget(press);
    strip->content()->addWidget(line);
    return strip;
}

Box* warningBox(const QString& message)
{
    auto* box = new Box(orangeTint(), std::nullopt, 8, QMargins(12, 12, 12, 12));
    box->content()->setSpacing(8);
    box->content()->addWidget(paragraph(message, stageFont(11), std::nullopt, 3));
    return box;
}

StatusRow::StatusRow(const QString& title, bool granted, std::optional<QString> note, Labels labels)
    : Box(Qt::white, VT::line(), 8, QMargins(14, 12, 14, 12))
    , granted_(granted)
    , labels_(std::move(labels))
{
    content()->setSpacing(6);
    auto* top = new QWidget;
    auto* line = row(top, 8);
    line->addWidget(text(title, stageFont(12, QFont::Medium)));
    line->addStretch(1);
    status_ = new QWidget;
    auto* statusLine = row(status_, 4);
    icon_ = symbol("checkmark.circle.fill", 12, ui::successColor());
    label_ = text({}, stageFont(10), VT::muted());
    statusLine->addWidget(icon_);
    statusLine->addWidget(label_);
    line->addWidget(status_);
    content()->addWidget(top);
    note_ = paragraph({}, stageFont(11), VT::muted(), 0);
    content()->addWidget(note_);
    showStatus();
    setNote(std::move(note));
}

void StatusRow::showStatus()
{
    icon_->setText(ui::symbolGlyph(granted_ ? "checkmark.circle.fill" : "exclamationmark.circle"));
    ui::setTextColor(icon_, granted_ ? ui::systemGreen() : ui::warnColor());
    label_->setText(granted_ ? labels_.done : labels_.notYet);
    // Icon and label are read as one.
    status_->setAccessibleName(label_->text());
}

void StatusRow::setGranted(bool granted)
{
    if (granted == granted_)
        return;
    granted_ = granted;
    showStatus();
    if (isVisible())
        fadeIn(status_);
}

void StatusRow::setNote(std::optional<QString> note)
{
    note_->setVisible(note.has_value());
    note_->replaceText(note.value_or(QString()));
}

PracticeTaskRow::PracticeTaskRow(int number, bool done, const QString& content)
    : done_(!done)
{
    auto* layout = row(this, 10);
    badge_ = new TaskBadge(number);
    layout->addWidget(badge_, 0, Qt::AlignTop);
    text_ = paragraph(content, stageFont(12, QFont::Medium), std::nullopt, 3);
    layout->addWidget(text_, 1);
    setDone(done);
}

void PracticeTaskRow::showDone()
{
    static_cast<TaskBadge*>(badge_)->setDone(done_);
    text_->setFont(stageFont(12, done_ ? QFont::Normal : QFont::Medium));
    text_->document()->setDefaultFont(text_->font());
    QPalette textColors = text_->palette();
    textColors.setColor(QPalette::Text, done_ ? VT::muted() : VT::ink());
    text_->setPalette(textColors);
    update();
}

void PracticeTaskRow::setDone(bool done)
{
    if (done == done_)
        return;
    done_ = done;
    showDone();
    if (isVisible())
        fadeIn(this);
}

void PracticeTaskRow::setText(const QString& content) { text_->replaceText(content); }

KeyChoice::KeyChoice(
    OnboardingModel& model, DemoScenario scenario, DemoKeyRole role, const QString& title, const QString& detail)
    : model_(model)
    , scenario_(scenario)
    , role_(role)
{
    ui::markSelectable(this);
    setAccessibleName(title + QStringLiteral("、") + detail);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
    auto* layout = row(this, 10);
    layout->setContentsMargins(12, 9, 12, 9);
    auto* words = new QWidget;
    auto* wordsLayout = column(words, 3);
    wordsLayout->addStretch(1);
    wordsLayout->addWidget(OnboardingRows::text(title, stageFont(12, QFont::Medium)));
    wordsLayout->addWidget(paragraph(detail, stageFont(10), VT::muted(), 0));
    wordsLayout->addStretch(1);
    words->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(words, 1);
    layout->addSpacing(6);
    auto* caps = new QWidget;
    caps->setAttribute(Qt::WA_TransparentForMouseEvents);
    caps_ = row(caps, 4);
    layout->addWidget(caps);
    connect(this, &QAbstractButton::clicked, this, [this] { model_.setKeyDemo(scenario_); });
    refresh();
}

bool KeyChoice::selected() const { return model_.keyDemo() == scenario_; }

void KeyChoice::refresh()
{
    ui::setSelected(this, selected());
    const std::vector<std::string> caps = model_.caps(role_);
    if (caps != shownCaps_) {
        shownCaps_ = caps;
        while (QLayoutItem* item = caps_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const std::string& label : caps) {
            auto* cap = new VoiceSettingsKeycap(qtext(label));
            cap->setAccessibleName(QStringLiteral("キー：") + qtext(label));
            caps_->addWidget(cap);
        }
    }
    update();
}

QSize KeyChoice::sizeHint() const { return layout()->sizeHint(); }

QSize KeyChoice::minimumSizeHint() const { return layout()->minimumSize(); }

// The detail wraps: the row grows with it.
int KeyChoice::heightForWidth(int width) const
{
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : -1;
    return height > 0 ? height : sizeHint().height();
}

void KeyChoice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool chosen = selected();
    QColor fill = VT::blue();
    fill.setAlphaF(0.22f);
    painter.setBrush(chosen ? fill : QColor(Qt::white));
    painter.setPen(QPen(chosen ? VT::blue() : VT::line(), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

} // namespace veskaro::OnboardingRows
