#include "onboarding/OnboardingStepPanels.h"

#include "onboarding/OnboardingFlow.h"
#include "onboarding/OnboardingRows.h"
#include "onboarding/OnboardingSidePanel.h"
#include "settings/VoiceSettingsButtons.h"
#include "settings/VoiceSettingsTheme.h"
#include "ui/Colors.h"
#include "ui/Labels.h"
#include "ui/SelectableText.h"

#include <QVBoxLayout>

namespace veskaro {

namespace VT = VoiceSettingsTheme;
namespace Rows = OnboardingRows;
using S = OnboardingStep;
using Mic = platform::MicrophoneAuthorization;

namespace {

const Rows::StatusRow::Labels grantedLabels { QStringLiteral("許可済み"), QStringLiteral("未許可") };

// A leading-aligned stack of parts `spacing` apart.
QVBoxLayout* stack(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QWidget* group(int spacing, std::initializer_list<QWidget*> parts)
{
    auto* holder = new QWidget;
    auto* layout = stack(holder, spacing);
    for (QWidget* part : parts)
        layout->addWidget(part);
    return holder;
}

class WelcomePanel final : public OnboardingStepPanel {
public:
    explicit WelcomePanel(OnboardingModel& model)
        : OnboardingStepPanel(model)
    {
        auto* layout = stack(this, 20);
        layout->addWidget(Rows::heading(QStringLiteral("話す速さで、書き終わる。"),
            QStringLiteral(
                "キーを押して話すだけで、AIが整えた文章をカーソルの場所へ入力します。メール、チャット、メモなど、"
                "いつものアプリでそのまま使えます。")));
        layout->addWidget(group(9,
            { Rows::checkRow("mic", QStringLiteral("マイクと文字入力の許可（約1分）")),
                Rows::checkRow("keyboard", QStringLiteral("キーの使い方")),
                Rows::checkRow("text.cursor", QStringLiteral("実際に入力してみる")) }));
    }
    void refresh() override { }
};

class MicrophonePanel final : public OnboardingStepPanel {
public:
    explicit MicrophonePanel(OnboardingModel& model)
        : OnboardingStepPanel(model)
    {
        auto* layout = stack(this, 20);
        layout->addWidget(Rows::heading(QStringLiteral("マイクを使えるようにします"),
            QStringLiteral("話した声を文章にするために、マイクを使います。録音するのは、キーを押している間と、"
                           "バーで録音している間だけです。")));
        card_ = new Rows::StatusRow(QStringLiteral("マイク"), false, std::nullopt, grantedLabels);
        layout->addWidget(card_);
        refresh();
    }
    void refresh() override
    {
        const Mic status = model_.microphone();
        card_->setGranted(status == Mic::authorized);
        const bool refused = status == Mic::denied || status == Mic::restricted;
        card_->setNote(refused ? std::optional(QStringLiteral("システム設定の「マイク」で、")
                           + OnboardingSidePanel::appName() + QStringLiteral(" をオンにしてください。"))
                               : std::nullopt);
    }

private:
    Rows::StatusRow* card_;
};

class AccessibilityPanel final : public OnboardingStepPanel {
public:
    explicit AccessibilityPanel(OnboardingModel& model)
        : OnboardingStepPanel(model)
    {
        auto* layout = stack(this, 18);
        headingHost_ = new QWidget;
        stack(headingHost_, 0);
        layout->addWidget(headingHost_);
        card_ = new Rows::StatusRow(QStringLiteral("アクセシビリティ"), false, std::nullopt, grantedLabels);
        layout->addWidget(card_);
        const QString& app = OnboardingSidePanel::appName();
        steps_ = group(8,
            { Rows::numbered(1, QStringLiteral("「システム設定を開く」を押す")),
                Rows::numbered(2,
                    QStringLiteral("一覧の「") + app
                        + QStringLiteral("」をオンにする（一覧に無ければ「＋」で追加）")) });
        layout->addWidget(steps_);
        trouble_
            = Rows::warningBox(QStringLiteral("オンなのに進まないときは、スイッチを入れ直しても直りません。一覧の ")
                + app + QStringLiteral(" を選んで「−」で消してから、「＋」で「アプリケーション」の ") + app
                + QStringLiteral(" を追加してください。"));
        layout->addWidget(trouble_);
        refresh();
    }
    void refresh() override
    {
        const QString key = qtext(model_.bindings().activateName());
        if (key != shownKey_) {
            shownKey_ = key;
            qDeleteAll(headingHost_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
            headingHost_->layout()->addWidget(Rows::heading(QStringLiteral("カーソルの場所に入力できるようにします"),
                QStringLiteral("文章をカーソルの場所へ入力し、") + key
                    + QStringLiteral(" キーで話せるようにするために、アクセシビリティの許可が要ります。")));
        }
        const bool trusted = model_.accessibilityTrusted();
        card_->setGranted(trusted);
        steps_->setVisible(!trusted);
        trouble_->setVisible(!trusted);
    }

private:
    QWidget* headingHost_;
    QString shownKey_;
    Rows::StatusRow* card_;
    QWidget* steps_;
    QWidget* trouble_;
};

class GlobeKeyPanel final : public OnboardingStepPanel {
public:
    explicit GlobeKeyPanel(OnboardingModel& model)
        : OnboardingStepPanel(model)
    {
        auto* layout = stack(this, 18);
        layout->addWidget(Rows::heading(QStringLiteral("fn キーで話せるようにします"),
            QStringLiteral("fn（🌐）キーを押すたびに絵文字や入力切替が開かないよう、キーボード設定の「🌐キーを押して」を"
                           "「何もしない」にします。")));
        card_ = new Rows::StatusRow(QStringLiteral("🌐キーの設定"), false, std::nullopt,
            { QStringLiteral("何もしない"), QStringLiteral("未設定") });
        layout->addWidget(card_);
        steps_ = group(8,
            { Rows::numbered(1, QStringLiteral("「キーボード設定を開く」を押す")),
                Rows::numbered(2, QStringLiteral("「🌐キーを押して」で「何もしない」を選ぶ")) });
        layout->addWidget(steps_);
        refresh();
    }
    void refresh() override
    {
        card_->setGranted(model_.globeKeyOK());
        steps_->setVisible(!model_.globeKeyOK());
    }

private:
    Rows::StatusRow* card_;
    QWidget* steps_;
};

class KeysPanel final : public OnboardingStepPanel {
public:
    explicit KeysPanel(OnboardingModel& model)
        : OnboardingStepPanel(model)
    {
        auto* layout = stack(this, 16);
        layout->addWidget(Rows::heading(
            QStringLiteral("キーの使い方"), QStringLiteral("よく使う4つの操作です。選ぶと、右に動きが出ます。")));
        auto* rows = new QWidget;
        auto* rowsLayout = stack(rows, 4);
        struct Choice {
            DemoScenario scenario;
            DemoKeyRole role;
            const char* title;
            const char* detail;
        };
        const Choice choices[] = {
            { DemoScenario::holdToTalk, DemoKeyRole::activate, "押している間だけ話す", "押したまま話して、離すと入力" },
            { DemoScenario::handsFree, DemoKeyRole::handsFree, "ハンズフリー", "押すと録音が続き、もう一度押すと入力" },
            { DemoScenario::cancel, DemoKeyRole::cancel, "録音の取り消し", "録音中に押すと、送らずに取り消し" },
            { DemoScenario::pasteLast, DemoKeyRole::pasteLast, "最後の文章を貼る", "直前の文章を、もう一度入力" },
        };
        for (const Choice& choice : choices) {
            auto* row = new Rows::KeyChoice(
                model, choice.scenario, choice.role, QString::fromUtf8(choice.title), QString::fromUtf8(choice.detail));
            choices_.push_back(row);
            rowsLayout->addWidget(row);
        }
        layout->addWidget(rows);

        ok_ = new QWidget;
        auto* okRow = new QHBoxLayout(ok_);
        okRow->setContentsMargins(0, 0, 0, 0);
        okRow->setSpacing(4);
        okRow->addWidget(Rows::symbol("checkmark.circle.fill", 11, VT::muted()));
        okRow->addWidget(Rows::text(QStringLiteral("🌐キーの設定：OK"), stageFont(11), VT::muted()));
        okRow->addStretch(1);
        layout->addWidget(ok_);
        warning_ = Rows::warningBox(
            QStringLiteral("fn を押すと絵文字や入力切替が開く設定です。キーボード設定の「🌐キーを押して」を"
                           "「何もしない」にしてください。"));
        auto* open = new VoiceSettingsSubtleButton(QStringLiteral("キーボード設定を開く"));
        connect(open, &QPushButton::clicked, this, [this] { model_.openKeyboardSettings(); });
        warning_->content()->addWidget(open, 0, Qt::AlignLeft);
        layout->addWidget(warning_);
        refresh();
    }
    void refresh() override
    {
        for (Rows::KeyChoice* choice : choices_)
            choice->refresh();
        const bool fn = model_.bindings().usesFn();
        ok_->setVisible(fn && model_.globeKeyOK());
        warning_->setVisible(fn && !model_.globeKeyOK());
    }
    const std::vector<Rows::KeyChoice*>& choices() const { return choices_; }

private:
    std::vector<Rows::KeyChoice*> choices_;
    QWidget* ok_;
    Rows::Box* warning_;
};

class PracticePanel final : public OnboardingStepPanel {
public:
    explicit PracticePanel(OnboardingModel& model)
        : OnboardingStepPanel(model)
    {
        auto* layout = stack(this, 16);
        layout->addWidget(Rows::heading(QStringLiteral("実際に入力してみましょう"),
            QStringLiteral("このウインドウを選んだまま、画面の下のバーを使って話してみてください。")));
        hello_ = new Rows::PracticeTaskRow(1, false,
            QStringLiteral("画面の下のバーをクリックして「") + qtext(PracticeTask::hello().phrase)
                + QStringLiteral("」と話し、↑ を押す"));
        layout->addWidget(hello_);
        cleanup_ = new Rows::PracticeTaskRow(2, false, {});
        layout->addWidget(cleanup_);
        phrase_ = new Rows::Box(Qt::white, VT::line(), 8, QMargins(12, 9, 12, 9));
        phrase_->content()->addWidget(
            Rows::paragraph(QStringLiteral("「") + qtext(PracticeTask::cleanup().phrase) + QStringLiteral("」"),
                stageFont(12, QFont::Medium), std::nullopt, 3));
        auto* phraseHost = new QWidget;
        auto* phraseRow = new QHBoxLayout(phraseHost);
        phraseRow->setContentsMargins(32, 0, 0, 0);
        phraseRow->addWidget(phrase_);
        phraseHost_ = phraseHost;
        layout->addWidget(phraseHost);
        trust_ = Rows::notice(QStringLiteral("先にアクセシビリティの許可が要ります。"), QStringLiteral("設定を開く"),
            [this] { model_.openAccessibility(); });
        bar_ = Rows::notice(QStringLiteral("フローティングバーが非表示になっています。"), QStringLiteral("表示する"),
            [this] { model_.showFloatingBar(); });
        layout->addWidget(trust_);
        layout->addWidget(bar_);

        auto* help = new QWidget;
        auto* helpLayout = stack(help, 6);
        helpButton_ = new VoiceSettingsTextButton({}, stageFont(11, QFont::Medium), Rows::hintBlue());
        connect(helpButton_, &QPushButton::clicked, this,
            [this] { model_.setPracticeHelpShown(!model_.practiceHelpShown()); });
        helpLayout->addWidget(helpButton_, 0, Qt::AlignLeft);
        helpText_ = Rows::paragraph(
            QStringLiteral("このウインドウを選んだまま、バーの白い線をクリックします。録音中はバーが白くなり、"
                           "話し終えたら ↑ "
                           "を押します。バーが反応しないときは、マイクとアクセシビリティの許可を確かめてください。"),
            stageFont(11), VT::muted(), 3);
        helpLayout->addWidget(helpText_);
        layout->addWidget(help);
        refresh();
    }
    void refresh() override
    {
        const bool done = model_.status().practiceDone;
        hello_->setDone(done);
        cleanup_->setVisible(done);
        phraseHost_->setVisible(done);
        cleanup_->setDone(model_.cleanupResult().has_value());
        cleanup_->setText(QStringLiteral("次は ") + qtext(model_.bindings().activateName())
            + QStringLiteral(" を押したまま、言いよどみも入れて読んでみてください。離すと入力されます（任意）"));
        trust_->setVisible(!model_.accessibilityTrusted());
        bar_->setVisible(model_.accessibilityTrusted() && !model_.floatingBarShown());
        const bool help = model_.practiceHelpShown();
        helpButton_->setText(help ? QStringLiteral("閉じる") : QStringLiteral("うまくいかないとき"));
        helpButton_->updateGeometry();
        helpText_->setVisible(help);
    }

private:
    Rows::PracticeTaskRow* hello_;
    Rows::PracticeTaskRow* cleanup_;
    Rows::Box* phrase_;
    QWidget* phraseHost_;
    QWidget* trust_;
    QWidget* bar_;
    QPushButton* helpButton_;
    ui::SelectableText* helpText_;
};

class DonePanel final : public OnboardingStepPanel {
public:
    explicit DonePanel(OnboardingModel& model)
        : OnboardingStepPanel(model)
    {
        auto* layout = stack(this, 18);
        headingHost_ = new QWidget;
        stack(headingHost_, 0);
        layout->addWidget(headingHost_);
        layout->addWidget(
            Rows::paragraph(QStringLiteral("キーは「設定」の「キー設定」で変えられます。言葉の表記は「単語登録」、"
                                           "文章の形は待機バーの歯車から選べます。"),
                stageFont(11), VT::muted(), 3));
        auto* notes = new VoiceSettingsSubtleButton(QStringLiteral("メモを開いて試す"));
        connect(notes, &QPushButton::clicked, this, [this] { model_.finishInNotes(); });
        layout->addWidget(notes, 0, Qt::AlignLeft);
        refresh();
    }
    void refresh() override
    {
        const QString key = qtext(model_.bindings().activateName());
        if (key == shownKey_)
            return;
        shownKey_ = key;
        qDeleteAll(headingHost_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        headingHost_->layout()->addWidget(Rows::heading(QStringLiteral("準備ができました"),
            QStringLiteral("入力したい場所をクリックして、") + key
                + QStringLiteral(" を押したまま話してください。メニューバーの VESKARO Voice "
                                 "のアイコンから、設定やこの案内をいつでも開けます。")));
    }

private:
    QWidget* headingHost_;
    QString shownKey_;
};

} // namespace

OnboardingStepPanel::OnboardingStepPanel(OnboardingModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
}

OnboardingStepPanel* OnboardingStepPanel::make(OnboardingStep step, OnboardingModel& model)
{
    switch (step) {
    case S::welcome:
        return new WelcomePanel(model);
    case S::microphone:
        return new MicrophonePanel(model);
    case S::accessibility:
        return new AccessibilityPanel(model);
    case S::globeKey:
        return new GlobeKeyPanel(model);
    case S::keys:
        return new KeysPanel(model);
    case S::practice:
        return new PracticePanel(model);
    case S::done:
        break;
    }
    return new DonePanel(model);
}

} // namespace veskaro
