#include "onboarding/GuideFixture.h"

#include "onboarding/DoneStage.h"
#include "onboarding/OnboardingQtWindow.h"
#include "onboarding/OnboardingRootView.h"
#include "onboarding/OnboardingRows.h"
#include "onboarding/OnboardingSidePanel.h"
#include "onboarding/OnboardingStepPanels.h"
#include "onboarding/PracticeStage.h"
#include "support/UiTest.h"
#include "ui/Accessibility.h"
#include "ui/SelectableText.h"

#include <QApplication>
#include <QPushButton>

namespace veskaro {
namespace {

using namespace test;
using S = OnboardingStep;
using Mic = platform::MicrophoneAuthorization;

// The texts shownTexts finds, without those inside a hidden part of the panel.
QStringList visibleTexts(const QWidget& widget)
{
    QStringList texts = shownTexts(widget);
    for (const QWidget* child : widget.findChildren<QWidget*>())
        if (child->isHidden())
            for (const QString& hidden : shownTexts(*child))
                texts.removeOne(hidden);
    return texts;
}

// The guide's whole window content, for one step.
class Panel : public GuideTest {
protected:
    OnboardingRootView& root()
    {
        if (!root_) {
            controller().model();
            root_ = std::make_unique<OnboardingRootView>(model());
            root_->resize(OnboardingQtWindow::size);
            root_->show();
        }
        QApplication::processEvents();
        return *root_;
    }
    OnboardingSidePanel& side() { return *root().sidePanel(); }
    QStringList texts() { return visibleTexts(*side().stepPanel()); }
    bool shows(const QString& text) { return texts().join(QChar('\n')).contains(text); }
    QImage draw(const std::string& name)
    {
        render(root(), OnboardingQtWindow::size, name);
        return render(root(), OnboardingQtWindow::size, name);
    }

    std::unique_ptr<OnboardingRootView> root_;
};

TEST_F(Panel, TheNavigationFollowsTheStepAndWhatIsInPlace)
{
    struct Case {
        S step;
        Mic microphone;
        bool trusted;
        bool practiced;
        bool back;
        bool later;
        QString primary;
        bool enabled;
    };
    const Case cases[] = {
        { S::welcome, Mic::denied, false, false, false, false, QStringLiteral("はじめる"), true },
        { S::microphone, Mic::notDetermined, false, false, true, true, QStringLiteral("マイクを許可する"), true },
        { S::microphone, Mic::denied, false, false, true, true, QStringLiteral("システム設定を開く"), true },
        { S::microphone, Mic::authorized, false, false, true, false, QStringLiteral("次へ"), true },
        { S::accessibility, Mic::authorized, false, false, true, true, QStringLiteral("システム設定を開く"), true },
        { S::accessibility, Mic::authorized, true, false, true, false, QStringLiteral("次へ"), true },
        { S::globeKey, Mic::authorized, true, false, true, false, QStringLiteral("次へ"), true }, // no globe key here
        { S::keys, Mic::authorized, true, false, true, false, QStringLiteral("次へ"), true },
        { S::practice, Mic::authorized, true, false, true, true, QStringLiteral("次へ"), false },
        { S::practice, Mic::authorized, true, true, true, false, QStringLiteral("次へ"), true },
        { S::done, Mic::authorized, true, true, false, false, QStringLiteral("使いはじめる"), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(caseName(c.step)) + " " + c.primary.toStdString());
        microphone.status = c.microphone;
        trust.trusted = c.trusted;
        root_.reset();
        controller().startOver();
        model().go(c.step);
        if (c.practiced)
            model().receivePractice("こんにちは");
        root();
        EXPECT_EQ(side().back()->isVisible(), c.back);
        EXPECT_EQ(side().later()->isVisible(), c.later);
        EXPECT_EQ(side().primary()->text(), c.primary);
        EXPECT_EQ(side().primary()->isEnabled(), c.enabled);
    }
}

TEST_F(Panel, ThePrimaryButtonActsOnTheStateAtThePress)
{
    microphone.status = Mic::notDetermined;
    controller().show(S::microphone);
    root();
    microphone.status = Mic::authorized; // the user allows it in the prompt
    side().primary()->click();
    clock.runUntilIdle();
    EXPECT_EQ(side().primary()->text(), QStringLiteral("次へ")) << "the answer refreshes the guide";
    EXPECT_FALSE(side().later()->isVisible());
    side().primary()->click();
    EXPECT_EQ(model().step(), S::keys);

    model().go(S::practice);
    side().primary()->click(); // disabled: nothing
    EXPECT_EQ(model().step(), S::practice);
    side().later()->click();
    EXPECT_EQ(model().step(), S::done);
    side().primary()->click();
    EXPECT_FALSE(controller().isShown());
}

TEST_F(Panel, TheProgressCountsTheVisibleStepsAndNamesTheCurrentOne)
{
    struct Case {
        S step;
        bool fn;
        QString text;
        QString spoken;
    };
    const QChar gap(0x3000);
    const Case cases[] = {
        { S::microphone, true, QStringLiteral("2 / 6") + gap + QStringLiteral("マイク"),
            QStringLiteral("6のうち2番目、マイク") },
        { S::keys, false, QStringLiteral("4 / 5") + gap + QStringLiteral("キーの使い方"),
            QStringLiteral("5のうち4番目、キーの使い方") },
        { S::globeKey, false, QStringLiteral("1 / 5") + gap + QStringLiteral("fnキー"),
            QStringLiteral("5のうち1番目、fnキー") },
        { S::done, true, QStringLiteral("完了"), QStringLiteral("完了") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(caseName(c.step));
        if (c.fn)
            bind({ KeyCombo::fn }, { KeyCombo::fnSpace });
        else
            bind({ KeyCombo::rightCommand }, { KeyCombo::rightOption });
        root_.reset();
        controller().startOver();
        model().go(c.step);
        OnboardingProgress* progress = side().progress();
        EXPECT_EQ(progress->text(), c.text);
        EXPECT_EQ(progress->accessibleName(), c.spoken);
    }
}

TEST_F(Panel, TheProgressMovesOnlyWhileItIsOnScreen)
{
    OnboardingProgress* progress = side().progress();
    model().go(S::microphone);
    EXPECT_TRUE(progress->isAnimating());
    clock.advance(0.3);
    EXPECT_FALSE(progress->isAnimating()) << "the capsules came to rest";

    model().go(S::accessibility);
    root_->hide();
    EXPECT_FALSE(progress->isAnimating()) << "hidden while it moved";
    root_->show();
    root_->setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    model().go(S::globeKey);
    EXPECT_FALSE(progress->isAnimating()) << "a step changed while the guide was minimised";
}

TEST_F(Panel, PermissionPanelsShowWhatIsMissingAndTheirNotes)
{
    microphone.status = Mic::notDetermined;
    model().go(S::microphone);
    EXPECT_TRUE(shows(QStringLiteral("未許可")));
    EXPECT_FALSE(shows(QStringLiteral("システム設定の「マイク」で")));
    for (Mic refused : { Mic::denied, Mic::restricted }) {
        microphone.status = refused;
        model().refresh();
        EXPECT_TRUE(shows(QStringLiteral("システム設定の「マイク」で、VESKARO Voice をオンにしてください。")));
    }
    draw("panel-microphone-denied");

    trust.trusted = false;
    bind({ KeyCombo::rightCommand }, { KeyCombo::rightOption });
    model().refresh();
    model().go(S::accessibility);
    EXPECT_TRUE(shows(QStringLiteral("文章をカーソルの場所へ入力し、右⌘ キーで話せるようにするために、")));
    EXPECT_TRUE(shows(QStringLiteral("一覧の「VESKARO Voice」をオンにする（一覧に無ければ「＋」で追加）")));
    draw("panel-accessibility");
    trust.trusted = true;
    model().refresh();
    EXPECT_FALSE(shows(QStringLiteral("「システム設定を開く」を押す")));
    EXPECT_FALSE(shows(QStringLiteral("オンなのに進まないときは")));
    EXPECT_TRUE(shows(QStringLiteral("許可済み")));

    model().go(S::globeKey);
    EXPECT_TRUE(shows(QStringLiteral("何もしない")));
    EXPECT_FALSE(shows(QStringLiteral("「キーボード設定を開く」を押す"))) << "the globe key does nothing here";
}

TEST_F(Panel, KeyChoicesPickTheDemonstrationAndShowTheKeysOfTheirRole)
{
    bind({ KeyCombo::controlOptionD }, { KeyCombo::fnSpace });
    model().go(S::keys);
    root();
    std::vector<OnboardingRows::KeyChoice*> choices;
    for (QAbstractButton* button : side().stepPanel()->findChildren<QAbstractButton*>())
        if (auto* choice = dynamic_cast<OnboardingRows::KeyChoice*>(button))
            choices.push_back(choice);
    ASSERT_EQ(choices.size(), 4u);
    EXPECT_TRUE(choices[0]->selected());
    EXPECT_EQ(choices[0]->accessibleName(), QStringLiteral("押している間だけ話す、押したまま話して、離すと入力"));
    EXPECT_TRUE(ui::isSelected(choices[0]));
    choices[2]->click();
    EXPECT_EQ(model().keyDemo(), DemoScenario::cancel);
    EXPECT_EQ(std::count_if(choices.begin(), choices.end(), [](auto* c) { return ui::isSelected(c); }), 1);
    EXPECT_TRUE(ui::isSelected(choices[2]));
    EXPECT_TRUE(shows(QStringLiteral("🌐キーの設定：OK"))) << "fn is bound and the globe key does nothing";
    const QStringList caps = shownTexts(*choices[0]);
    EXPECT_TRUE(
        caps.contains(QStringLiteral("⌃")) && caps.contains(QStringLiteral("⌥")) && caps.contains(QStringLiteral("D")));
    model().setKeyDemo(DemoScenario::barClick);
    EXPECT_TRUE(std::none_of(choices.begin(), choices.end(), [](auto* c) { return ui::isSelected(c); }));
    draw("panel-keys");
}

TEST_F(Panel, ThePracticePanelTicksItsTasksAndOffersOneNoticeAtATime)
{
    trust.trusted = false;
    ConfigStore::setShowFloatingBar(false);
    model().refresh();
    model().go(S::practice);
    EXPECT_TRUE(shows(QStringLiteral("先にアクセシビリティの許可が要ります。")));
    EXPECT_FALSE(shows(QStringLiteral("フローティングバーが非表示になっています。")));
    trust.trusted = true;
    model().refresh();
    EXPECT_TRUE(shows(QStringLiteral("フローティングバーが非表示になっています。")));
    EXPECT_FALSE(shows(QStringLiteral("次は "))) << "the second task waits for the first";

    model().receivePractice("こんばんは"); // different: still done
    EXPECT_TRUE(shows(QStringLiteral("次は fn を押したまま、言いよどみも入れて読んでみてください。")));
    EXPECT_TRUE(shows(QStringLiteral("「えーと、明日の打ち合わせは10時、いや11時からでお願いします」")));
    draw("panel-practice");

    auto* help = side().stepPanel()->findChildren<QPushButton*>().back();
    EXPECT_EQ(help->text(), QStringLiteral("うまくいかないとき"));
    help->click();
    EXPECT_EQ(help->text(), QStringLiteral("閉じる"));
    EXPECT_TRUE(shows(QStringLiteral("このウインドウを選んだまま、バーの白い線をクリックします。")));
    model().resetPractice();
    EXPECT_FALSE(shows(QStringLiteral("次は ")));
}

TEST_F(Panel, TheDoneStepNamesTheRecordingKeyAndItsStageTheBoundKeys)
{
    bind({ KeyCombo::rightCommand }, { KeyCombo::rightOption });
    model().go(S::done);
    EXPECT_TRUE(shows(QStringLiteral("入力したい場所をクリックして、右⌘ を押したまま話してください。")));
    const QStringList stage = shownTexts(*root().stage());
    for (const char* expected : { "右⌘", "右⌥", "esc", "⌃", "⌘", "V", "⌥", "D", "いつでも使える予備のキー" })
        EXPECT_TRUE(stage.contains(QString::fromUtf8(expected))) << expected;
    draw("panel-done");
    bind({ KeyCombo::fn }, { KeyCombo::fnSpace });
    model().refresh();
    EXPECT_TRUE(shownTexts(*root().stage()).contains(QStringLiteral("fn")));
}

TEST_F(Panel, EveryStepRenders)
{
    DemoClock::frozen = 2.0;
    trust.trusted = false;
    microphone.status = Mic::denied;
    for (S step : allOnboardingSteps) {
        model().go(step);
        draw("guide-" + std::string(caseName(step)));
        EXPECT_NE(root().stage(), nullptr);
    }
}

using Practice = GuideTest;

TEST_F(Practice, TheNewestLineTypesInOverItsTimeWhateverItsLength)
{
    struct Case {
        std::string text;
        double elapsed;
        QString shown;
    };
    const Case cases[] = {
        { "あいう", 0, QStringLiteral("") },
        { "あいう", 0.19, QStringLiteral("") },
        { "あいう", 0.2, QStringLiteral("あ") },
        { "あいう", 0.4, QStringLiteral("あい") },
        { "あいう", 0.61, QStringLiteral("あいう") },
        { "あいう", -3, QStringLiteral("") }, // arrived in the future
        { "あいう", std::nan(""), QStringLiteral("") },
        { std::string(30, 'x'), 0.61, QString(30, 'x') },
        { "こんにちは\n明日の", 0.2, QStringLiteral("こんにちは\n明") }, // earlier lines stay whole
        { "a\n\nb", 0, QStringLiteral("a\n\n") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PracticeField::practiceText(c.text, c.elapsed), c.shown) << c.text << " " << c.elapsed;
    for (auto [t, on] : { std::pair { 10.0, true }, { 10.49, true }, { 10.5, false }, { 11.0, true } })
        EXPECT_EQ(PracticeField::caretOn(t), on) << t;
    EXPECT_EQ(PracticeStage::bounce(1.0, true), 0);
    EXPECT_NEAR(PracticeStage::bounce(0.5, false), std::abs(std::sin(1.5)) * 5, 1e-9);
}

TEST_F(Practice, TheStageFollowsTheResultsAndTypesOnTheClock)
{
    model().go(S::practice);
    PracticeStage stage(model());
    render(stage, { 550, 584 }, "practice-empty");
    EXPECT_EQ(stage.lower(), PracticeStage::Lower::barDemo);
    EXPECT_EQ(stage.banner(), nullptr);
    EXPECT_TRUE(stage.field()->isAnimating()) << "the caret blinks";

    model().receivePractice("。");
    EXPECT_EQ(stage.lower(), PracticeStage::Lower::barDemo) << "an empty greeting keeps the bar demonstration";
    EXPECT_TRUE(
        shownTexts(*stage.banner()).contains(QStringLiteral("入力できました！（「こんにちは」でなくても大丈夫です）")));

    model().resetPractice();
    model().receivePractice("こんにちは");
    EXPECT_EQ(stage.field()->text()->toPlainText(), QString());
    clock.advance(0.25);
    QApplication::processEvents();
    EXPECT_EQ(stage.field()->text()->toPlainText(), QStringLiteral("こん"));
    clock.advance(0.5);
    EXPECT_EQ(stage.field()->text()->toPlainText(), QStringLiteral("こんにちは"));
    EXPECT_FALSE(stage.field()->isAnimating()) << "nothing moves once the line is in";
    EXPECT_TRUE(shownTexts(*stage.banner()).contains(QStringLiteral("できました！ 「こんにちは」と入力されました。")));
    EXPECT_EQ(stage.lower(), PracticeStage::Lower::keyDemo);

    model().receivePractice("えーと明日の打ち合わせは11時からでお願いします");
    EXPECT_EQ(stage.lower(), PracticeStage::Lower::comparison);
    const QStringList card = shownTexts(*stage.lowerPart());
    EXPECT_TRUE(card.contains(QStringLiteral("えーと明日の打ち合わせは11時からでお願いします")));
    EXPECT_TRUE(card.contains(QStringLiteral("入力できました。言いよどみや言い直しも、AIが整えます")));
    clock.advance(1);
    render(stage, { 550, 584 }, "practice-compared");

    model().resetPractice();
    EXPECT_EQ(stage.lower(), PracticeStage::Lower::barDemo);
    EXPECT_EQ(stage.banner(), nullptr);
    EXPECT_EQ(stage.field()->text()->toPlainText(), QString());
}

} // namespace
} // namespace veskaro
