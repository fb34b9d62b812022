#include "settings/VoiceSettingsSettingsPage.h"

#include "keys/KeyboardSettings.h"
#include "settings/VoiceSettingsButtons.h"
#include "settings/VoiceSettingsCard.h"
#include "settings/VoiceSettingsLayout.h"
#include "settings/VoiceSettingsPermissionBadge.h"
#include "settings/VoiceSettingsRow.h"
#include "settings/VoiceSettingsSwitch.h"
#include "settings/VoiceSettingsTheme.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "update/Updater.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace veskaro {

namespace {

using Field = VoiceSettingsModel::Field;

QString u8(const char* text) { return QString::fromUtf8(text); }

// A run of controls at the end of a row.
QWidget* controls(std::initializer_list<QWidget*> items)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget* item : items)
        layout->addWidget(item);
    return box;
}

// The rows of a card with a separator between each two.
VoiceSettingsCard* cardOf(std::initializer_list<QWidget*> rows)
{
    auto* card = new VoiceSettingsCard;
    bool first = true;
    for (QWidget* row : rows) {
        if (!first)
            card->add(new VoiceSettingsSeparator(card));
        first = false;
        card->add(row);
    }
    return card;
}

QString actionTitle(KeyAction action) { return ui::qtext(action.title()); }

} // namespace

VoiceSettingsKeyRowAccessory::VoiceSettingsKeyRowAccessory(
    VoiceSettingsModel& model, KeyAction action, int index, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , action_(action)
    , index_(index)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    change_ = new VoiceSettingsSymbolButton(
        "pencil", 13, { 24, 24 }, VoiceSettingsTheme::ink(), actionTitle(action) + u8("のキーを変更"), this);
    change_->setToolTip(u8("キーを変更"));
    connect(change_, &QPushButton::clicked, this,
        [this] { model_.setKeyCapture(VoiceSettingsKeyCaptureRequest::make(action_, index_)); });
    more_ = new VoiceSettingsSymbolButton("ellipsis", 13, { 24, 24 }, VoiceSettingsTheme::ink(),
        actionTitle(action) + u8("のキーのそのほかの操作"), this);
    auto* menu = new QMenu(more_);
    // A popup window: like the settings window only when given its colours and font.
    menu->setPalette(VoiceSettingsTheme::palette());
    menu->setFont(ui::systemFont(13));
    add_ = menu->addAction(u8("別のキーを追加"));
    remove_ = menu->addAction(u8("このキーを削除"));
    connect(add_, &QAction::triggered, this,
        [this] { model_.setKeyCapture(VoiceSettingsKeyCaptureRequest::make(action_, std::nullopt)); });
    connect(remove_, &QAction::triggered, this, [this] { model_.removeKey(action_, index_); });
    more_->setMenu(menu);
    layout->addWidget(change_);
    layout->addWidget(more_);
}

void VoiceSettingsKeyRowAccessory::update(int index, std::size_t count)
{
    index_ = index;
    add_->setEnabled(count < KeyBindings::maxPerAction);
    remove_->setEnabled(count >= 2);
}

VoiceSettingsSettingsPage::VoiceSettingsSettingsPage(VoiceSettingsModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , keyCard_(new VoiceSettingsCard)
{
    QVBoxLayout* column = VoiceSettingsLayout::column(this);
    column->addWidget(VoiceSettingsLayout::titledCard(u8("キー設定"), keyCard_, this));
    column->addSpacing(11);

    resetButton_ = new VoiceSettingsSubtleButton(u8("初期設定に戻す"));
    connect(resetButton_, &QPushButton::clicked, this, [this] { model_.resetKeys(); });
    column->addWidget(
        VoiceSettingsLayout::hintLine(u8("キーを押している間は録音し、短く押してもハンズフリーになります。⌃⌥D "
                                         "は、許可が無いときやパスワード入力中でも使えます。"),
            resetButton_, this));

    auto* keyboard = new VoiceSettingsSubtleButton(u8("キーボード設定を開く"));
    connect(keyboard, &QPushButton::clicked, this, [] { KeyboardSettings::open(); });
    fnHint_ = VoiceSettingsLayout::hintLine(
        u8("fnキーを使うには、キーボード設定で「🌐キーを押して」を「何もしない」にします。"), keyboard, this);
    // The fn hint brings its own space above it, so that it goes with it when hidden.
    auto* fnBlock = new QWidget(this);
    auto* fnLayout = new QVBoxLayout(fnBlock);
    fnLayout->setContentsMargins(0, 23, 0, 0);
    fnLayout->addWidget(fnHint_);
    fnHint_ = fnBlock;
    column->addWidget(fnBlock);

    for (QWidget* card : { makeVoiceInputCard(), makeOperationCard(), makeSystemCard() }) {
        column->addSpacing(23);
        column->addWidget(card);
    }
    column->addStretch(1);

    token_ = model_.observe([this](Field field) { follow(field); });
    followBindings();
    followLive();
}

VoiceSettingsSettingsPage::~VoiceSettingsSettingsPage() { model_.unobserve(token_); }

QWidget* VoiceSettingsSettingsPage::makeVoiceInputCard()
{
    auto* sound = new VoiceSettingsSubtleButton(u8("サウンド設定を開く"));
    connect(sound, &QPushButton::clicked, this, [this] { model_.openSystemSettings("audio"); });
    QLabel* model = ui::plainLabel(u8("Whisper large-v3-turbo"), ui::systemFont(12), VoiceSettingsTheme::muted());
    QLabel* language = ui::plainLabel(u8("日本語"), ui::systemFont(13), VoiceSettingsTheme::muted());
    return VoiceSettingsLayout::titledCard(u8("音声入力"),
        cardOf({ new VoiceSettingsRow(u8("マイク"), u8("システムの既定"), sound),
            new VoiceSettingsRow(u8("音声認識"), std::nullopt, model),
            new VoiceSettingsRow(u8("言語"), std::nullopt, language) }),
        this);
}

QWidget* VoiceSettingsSettingsPage::makeOperationCard()
{
    barSwitch_ = new VoiceSettingsSwitch(u8("フローティングバー"));
    barSwitch_->onToggle = [this](bool on) { model_.setFloatingBarShown(on); };
    soundSwitch_ = new VoiceSettingsSwitch(u8("操作音"));
    soundSwitch_->onToggle = [this](bool on) { model_.setSoundsPlayed(on); };
    return VoiceSettingsLayout::titledCard(u8("操作"),
        cardOf({ new VoiceSettingsRow(u8("フローティングバー"), u8("待機中も、画面に音声入力の入口を表示"), barSwitch_),
            new VoiceSettingsRow(u8("操作音"), u8("録音の開始と終了を音でお知らせ"), soundSwitch_) }),
        this);
}

QWidget* VoiceSettingsSettingsPage::makeSystemCard()
{
    loginSettings_ = new VoiceSettingsSubtleButton(u8("設定を開く"));
    connect(loginSettings_, &QPushButton::clicked, this, [this] { model_.openSystemSettings("login"); });
    loginSwitch_ = new VoiceSettingsSwitch(u8("ログイン時に起動"));
    loginSwitch_->onToggle = [this](bool on) { model_.setLoginItemEnabled(on); };
    loginRow_ = new VoiceSettingsRow(u8("ログイン時に起動"), std::nullopt, controls({ loginSettings_, loginSwitch_ }));

    accessibilityBadge_ = new VoiceSettingsPermissionBadge(false);
    auto* accessibility = new VoiceSettingsSubtleButton(u8("設定を開く"));
    connect(accessibility, &QPushButton::clicked, this, [this] { model_.openSystemSettings("accessibility"); });

    microphoneBadge_ = new VoiceSettingsPermissionBadge(false);
    microphoneButton_ = new VoiceSettingsSubtleButton(u8("許可する"));
    connect(microphoneButton_, &QPushButton::clicked, this, [this] { model_.requestMicrophone(); });

    auto* check = new VoiceSettingsSubtleButton(u8("確認する"));
    connect(check, &QPushButton::clicked, this, [] { Updater::shared().check(true); });
    const QString version = u8("版 ") + ui::qtext(Updater::currentVersion()) + u8("・新しい版は自動で確かめます");

    return VoiceSettingsLayout::titledCard(u8("システム"),
        cardOf({ loginRow_,
            new VoiceSettingsRow(u8("アクセシビリティ"), u8("カーソル位置への文字入力と、単独キーの検出"),
                controls({ accessibilityBadge_, accessibility })),
            new VoiceSettingsRow(u8("マイクのアクセス"), u8("話した音声を録音するために使用"),
                controls({ microphoneBadge_, microphoneButton_ })),
            new VoiceSettingsRow(u8("アップデート"), version, check) }),
        this);
}

void VoiceSettingsSettingsPage::follow(Field field)
{
    switch (field) {
    case Field::bindings:
        followBindings();
        break;
    case Field::showFloatingBar:
    case Field::playSounds:
    case Field::loginEnabled:
    case Field::loginNeedsApproval:
    case Field::accessibilityGranted:
    case Field::microphoneStatus:
        followLive();
        break;
    default:
        break;
    }
}

void VoiceSettingsSettingsPage::followBindings()
{
    const KeyBindings& bindings = model_.bindings();
    if (bindings.activate.size() != shownActivate_ || bindings.handsFree.size() != shownHandsFree_ || !pasteLastRow_)
        rebuildKeyRows();
    std::size_t row = 0;
    for (KeyAction action : KeyAction::allCases) {
        const std::vector<KeyCombo>& list = bindings[action];
        for (std::size_t i = 0; i < list.size(); ++i, ++row) {
            keyRows_[row]->setKeys(ui::qtext(list[i].displayName()));
            accessories_[row]->update(static_cast<int>(i), list.size());
        }
    }
    pasteLastRow_->setKeys(ui::qtext(KeyCombo::pasteLast.displayName()));
    pasteLastSwitch_->setState(bindings.pasteLastEnabled);
    cancelSwitch_->setState(bindings.cancelEnabled);
    resetButton_->setEnabled(bindings != KeyBindings::defaults());
    fnHint_->setVisible(bindings.usesFn());
}

void VoiceSettingsSettingsPage::rebuildKeyRows()
{
    keyCard_->clear();
    keyRows_.clear();
    accessories_.clear();
    const KeyBindings& bindings = model_.bindings();
    const auto addRow = [this](QWidget* row) {
        if (keyCard_->content()->count() > 0)
            keyCard_->add(new VoiceSettingsSeparator(keyCard_));
        keyCard_->add(row);
    };
    for (KeyAction action : KeyAction::allCases) {
        const bool activate = action == KeyAction::activate;
        for (std::size_t i = 0; i < bindings[action].size(); ++i) {
            auto* accessory = new VoiceSettingsKeyRowAccessory(model_, action, static_cast<int>(i));
            auto* row = new VoiceSettingsKeyRow(activate ? "mic" : "hand.raised.slash",
                activate ? u8("音声入力（押している間）") : u8("ハンズフリー"), QString(), accessory, keyCard_);
            keyRows_.push_back(row);
            accessories_.push_back(accessory);
            addRow(row);
        }
    }
    pasteLastSwitch_ = new VoiceSettingsSwitch(u8("最後の文章を貼る"));
    pasteLastSwitch_->onToggle = [this](bool on) { model_.setPasteLastEnabled(on); };
    pasteLastRow_ = new VoiceSettingsKeyRow("doc.on.clipboard", u8("最後の文章を貼る"), QString(), pasteLastSwitch_);
    addRow(pasteLastRow_);
    cancelSwitch_ = new VoiceSettingsSwitch(u8("録音の取り消し"));
    cancelSwitch_->onToggle = [this](bool on) { model_.setCancelEnabled(on); };
    addRow(new VoiceSettingsKeyRow("xmark.circle", u8("録音の取り消し"), u8("esc"), cancelSwitch_));
    shownActivate_ = bindings.activate.size();
    shownHandsFree_ = bindings.handsFree.size();
}

void VoiceSettingsSettingsPage::followLive()
{
    barSwitch_->setState(model_.showFloatingBar());
    soundSwitch_->setState(model_.playSounds());
    loginSwitch_->setState(model_.loginEnabled());
    const bool approval = model_.loginNeedsApproval();
    loginRow_->setSubtitle(approval ? u8("システム設定で許可してください") : u8("Macを起動したら、すぐに音声入力"));
    loginSettings_->setVisible(approval);
    accessibilityBadge_->setGranted(model_.accessibilityGranted());
    const platform::MicrophoneAuthorization microphone = model_.microphoneStatus();
    microphoneBadge_->setGranted(microphone == platform::MicrophoneAuthorization::authorized);
    const QString label
        = microphone == platform::MicrophoneAuthorization::notDetermined ? u8("許可する") : u8("設定を開く");
    if (microphoneButton_->text() != label) {
        microphoneButton_->setText(label);
        microphoneButton_->updateGeometry();
    }
}

} // namespace veskaro
