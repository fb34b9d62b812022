#include "settings/VoiceSettingsKeyRecorder.h"

#include "settings/VoiceSettingsButtons.h"
#include "settings/VoiceSettingsKeycap.h"
#include "settings/VoiceSettingsTheme.h"
#include "ui/Accessibility.h"
#include "ui/Colors.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace veskaro {

namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }

// The box that shows what was read, read by assistive technology as one element.
class CaptureDisplay : public QWidget {
public:
    explicit CaptureDisplay(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(64);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        QColor fill = VoiceSettingsTheme::blue();
        fill.setAlphaF(0.16f);
        painter.fillPath(shape, fill);
        painter.setPen(QPen(VoiceSettingsTheme::blue(), 1));
        painter.drawPath(shape);
    }
};

} // namespace

VoiceSettingsKeyRecorder::VoiceSettingsKeyRecorder(
    VoiceSettingsKeyCaptureRequest request, VoiceSettingsModel& model, QWidget* parent)
    : VoiceSettingsSheet(18, parent)
    , request_(std::move(request))
    , model_(model)
{
    QVBoxLayout* column = this->column();
    auto* heading = new QVBoxLayout;
    heading->setSpacing(7);
    heading->addWidget(ui::plainLabel(
        u8("使いたいキーを押してください"), ui::systemFont(20, QFont::DemiBold), VoiceSettingsTheme::ink(), this));
    heading->addWidget(
        ui::plainLabel(request_.action == KeyAction::activate ? u8("このキーを押している間、録音します。")
                                                              : u8("このキーで、ハンズフリーの録音を始めます。"),
            ui::systemFont(12), VoiceSettingsTheme::muted(), this));
    column->addLayout(heading);

    display_ = new CaptureDisplay(this);
    auto* centre = new QHBoxLayout(display_);
    keycap_ = new VoiceSettingsKeycap(QString(), display_);
    ui::markDecorative(keycap_);
    prompt_ = ui::plainLabel(QString(), ui::systemFont(13), VoiceSettingsTheme::muted(), display_);
    ui::markDecorative(prompt_);
    centre->addStretch(1);
    centre->addWidget(keycap_);
    centre->addWidget(prompt_);
    centre->addStretch(1);
    column->addWidget(display_);

    auto* recommendations = new QVBoxLayout;
    recommendations->setSpacing(10);
    toggle_ = new VoiceSettingsTextButton(
        u8("おすすめから選ぶ"), ui::systemFont(12), VoiceSettingsTheme::muted(), false, this);
    recommendations->addWidget(toggle_, 0, Qt::AlignLeft);
    recommendations_ = new QWidget(this);
    auto* shown = new QVBoxLayout(recommendations_);
    shown->setContentsMargins(0, 0, 0, 0);
    shown->setSpacing(10);
    auto* choices = new QHBoxLayout;
    choices->setSpacing(8);
    for (const KeyCombo& combo : KeyBindings::recommended(request_.action)) {
        auto* button = new VoiceSettingsSubtleButton(ui::qtext(combo.displayName()), recommendations_);
        connect(button, &QPushButton::clicked, this, [this, combo] { choose(combo); });
        choices->addWidget(button);
        recommended_.push_back(button);
    }
    choices->addStretch(1);
    shown->addLayout(choices);
    QLabel* hint
        = ui::plainLabel(u8("fn は、押すと絵文字や入力切替が開く設定だと読み取れないことがあります。そのときはここか"
                            "ら選んでください。"),
            ui::systemFont(11), VoiceSettingsTheme::muted(), recommendations_);
    hint->setWordWrap(true);
    shown->addWidget(hint);
    recommendations_->hide();
    recommendations->addWidget(recommendations_);
    column->addLayout(recommendations);
    connect(toggle_, &QPushButton::clicked, this, [this] {
        const bool show = recommendations_->isHidden();
        recommendations_->setVisible(show);
        toggle_->setText(show ? u8("おすすめを閉じる") : u8("おすすめから選ぶ"));
        toggle_->updateGeometry();
    });

    error_ = ui::plainLabel(QString(), ui::systemFont(12), ui::errorColor(), this);
    error_->setWordWrap(true);
    error_->hide();
    column->addWidget(error_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto* cancel = new VoiceSettingsSubtleButton(u8("キャンセル"), this);
    connect(cancel, &QPushButton::clicked, this, [this] { dismiss(); });
    save_ = new VoiceSettingsPrimaryButton(u8("保存"), {}, this);
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    buttons->addWidget(cancel);
    buttons->addWidget(save_);
    column->addLayout(buttons);

    capture_.onChanged = [this] { follow(); };
    follow();
}

VoiceSettingsKeyRecorder::~VoiceSettingsKeyRecorder() { finish(); }

void VoiceSettingsKeyRecorder::start(bool alreadySuspended)
{
    if (recording_)
        return;
    recording_ = true;
    if (!alreadySuspended)
        if (auto changed = model_.onKeyCaptureChanged)
            changed(true);
    capture_.start([this] { dismiss(); }, [this] { save(); });
}

void VoiceSettingsKeyRecorder::finish(bool handingOver)
{
    if (!recording_)
        return;
    recording_ = false;
    capture_.stop();
    if (!handingOver)
        if (auto changed = model_.onKeyCaptureChanged)
            changed(false);
}

void VoiceSettingsKeyRecorder::dismiss()
{
    if (auto dismissed = onDismiss)
        dismissed();
}

void VoiceSettingsKeyRecorder::choose(const KeyCombo& combo) { capture_.choose(combo); }

void VoiceSettingsKeyRecorder::save()
{
    const std::optional<KeyCombo> combo = capture_.combo();
    if (!combo)
        return;
    if (auto refusal = model_.saveKey(request_, *combo)) {
        error_->setText(ui::qtext(*refusal));
        error_->setAccessibleName(u8("登録できません：") + ui::qtext(*refusal));
        error_->show();
        return;
    }
    error_->hide();
    dismiss();
}

void VoiceSettingsKeyRecorder::follow()
{
    const std::optional<KeyCombo>& combo = capture_.combo();
    const std::optional<std::string>& holding = capture_.holding();
    if (combo != shownCombo_) {
        // A different combination clears the refusal of the last one; the same one again keeps it.
        error_->hide();
        shownCombo_ = combo;
    }
    const bool showCap = combo && !holding;
    if (showCap)
        keycap_->setText(ui::qtext(combo->displayName()));
    keycap_->setVisible(showCap);
    keycap_->updateGeometry();
    prompt_->setText(holding ? ui::qtext(*holding) + u8(" …") : u8("キーを押す…"));
    prompt_->setVisible(!showCap);
    display_->setAccessibleName(
        combo ? u8("読み取ったキー：") + ui::qtext(combo->displayName()) : u8("キーを押してください"));
    save_->setEnabled(combo.has_value());
}

} // namespace veskaro
