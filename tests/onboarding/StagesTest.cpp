#include "onboarding/GuideFixture.h"

#include "onboarding/AccessibilityStage.h"
#include "onboarding/DemoAppWindow.h"
#include "onboarding/DemoCanvas.h"
#include "onboarding/DemoStageView.h"
#include "onboarding/GlobeKeyStage.h"
#include "onboarding/MicrophoneStage.h"
#include "onboarding/PracticeDemos.h"
#include "support/UiTest.h"

#include <QApplication>
#include <QPainter>

#include <cmath>

namespace veskaro {
namespace {

using namespace test;

constexpr double e = 1e-6;

void expectNear(QPointF actual, QPointF expected, double tolerance = 0.05)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

TEST(MicrophoneStageLoop, FrozenAndStillMomentsFollowTheirOwnRule)
{
    struct Case {
        std::optional<double> frozen;
        bool reduce;
        double wall;
        double t;
    };
    const Case cases[] = {
        { 7.0, false, 0, 2.0 },
        { 12.0, true, 0, 2.0 }, // the frozen time decides
        { -1, false, 0, -1 }, // the remainder keeps its sign
        { std::nullopt, true, 123, 1.5 },
        { std::nullopt, false, 123.25, 3.25 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(MicrophoneStage::loopTime(c.frozen, c.reduce, c.wall), c.t, e);
}

TEST(MicrophoneStageLoop, TheAlertPointerAndCheckMarkAtTheirMoments)
{
    using P = MicrophoneStage::Picture;
    struct Case {
        double t;
        double alertOpacity;
        bool highlighted;
        QPointF pointer;
        bool pressed;
        double pointerOpacity;
        bool check;
    };
    const Case cases[] = {
        { 0.05, 0, false, { 380, 330 }, false, 1, false },
        { 2.0, 1, true, { 312, 249 }, true, 1, false },
        { 2.4, 0.5, false, { 312, 249 }, false, 0.5, true },
        { 3.0, 0, false, { 312, 249 }, false, 0, true },
        { 4.8, 0, false, { 312, 249 }, false, 0, false },
        { 1.5, 1, false, { 324.4, 263.8 }, false, 1, false },
        { -1, 0, false, { 380, 330 }, false, 1, false },
        { 2.2 - e, 1, true, { 312, 249 }, false, 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const P p = MicrophoneStage::pictureAt(c.t);
        EXPECT_NEAR(p.alertOpacity, c.alertOpacity, 1e-3);
        EXPECT_EQ(p.allowHighlighted, c.highlighted);
        expectNear(p.pointer, c.pointer, 0.1);
        EXPECT_EQ(p.pointerPressed, c.pressed);
        EXPECT_NEAR(p.pointerOpacity, c.pointerOpacity, 1e-3);
        EXPECT_EQ(p.successShown, c.check);
    }
    EXPECT_NEAR(MicrophoneStage::pictureAt(0.3).alertScale, 0.98, 1e-9);
}

TEST(AccessibilityStageLoop, TheSwitchAndPointerAtTheirMoments)
{
    struct Case {
        std::optional<double> frozen;
        bool reduce;
        QPointF pointer;
        bool pressed;
        bool on;
    };
    const Case cases[] = {
        { 0.0, false, { 300, 330 }, false, false },
        { 12.0, false, { 300, 330 }, false, false },
        { 2.1, false, { 411, 154 }, true, false },
        { 2.2, false, { 411, 154 }, true, true },
        { 3.0, false, { 411, 154 }, false, true },
        { 5.5, false, { 411, 154 }, false, false },
        { std::nullopt, true, { 402.8, 167.0 }, false, false },
        { 3.0, true, { 411, 154 }, false, true }, // the frozen time decides
        { -1, false, { 300, 330 }, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frozen.value_or(-99));
        const auto p = AccessibilityStage::pictureNow(c.frozen, c.reduce, 0);
        expectNear(p.pointer, c.pointer, 0.1);
        EXPECT_EQ(p.pointerPressed, c.pressed);
        EXPECT_EQ(p.on, c.on);
    }
}

TEST(GlobeKeyStageLoop, TheMenuAndPopupAtTheirMoments)
{
    const QString nothing = QStringLiteral("何もしない");
    const QString emoji = QStringLiteral("絵文字と記号を表示");
    struct Case {
        std::optional<double> frozen;
        bool reduce;
        QPointF pointer;
        bool pressed;
        bool menuOpen;
        bool hovered; // shown only while the menu is open
        QString value;
    };
    const Case cases[] = {
        { 6.0, false, { 300, 330 }, false, false, false, emoji },
        { 2.02, false, { 380, 176 }, true, true, false, emoji },
        { 2.5, false, { 380, 176 + 91 * 0.31640625 }, false, true, false, emoji }, // on its way down
        { 3.1, false, { 380, 267 }, true, true, true, emoji },
        { 3.2, false, { 380, 267 }, true, false, false, nothing },
        { 5.7, false, { 380, 267 }, false, false, false, emoji },
        { std::nullopt, true, { 380, 176 }, false, false, false, emoji },
        { 3.2, true, { 380, 267 }, true, false, false, nothing },
        { -1, false, { 300, 330 }, false, false, false, emoji },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frozen.value_or(-99));
        const auto p = GlobeKeyStage::pictureNow(c.frozen, c.reduce, 0);
        expectNear(p.pointer, c.pointer, 0.1);
        EXPECT_EQ(p.pointerPressed, c.pressed);
        EXPECT_EQ(p.menuOpen, c.menuOpen);
        EXPECT_EQ(p.menuOpen && p.hoverLast, c.hovered);
        EXPECT_EQ(p.value, c.value);
    }
}

TEST(DemoPieces, TheCaretBlinksWithThePlayersClock)
{
    struct Case {
        double time;
        bool on;
    };
    for (Case c : { Case { 0, true }, Case { 0.49, true }, Case { 0.5, false }, Case { 0.99, false },
             Case { 1.0, true }, Case { 2.0, true }, Case { 3.0, true }, Case { 3.2, true }, Case { 3.6, false },
             Case { -0.2, false }, Case { INFINITY, true }, Case { 1e300, true } })
        EXPECT_EQ(demoCaretOn(c.time), c.on) << c.time;
}

TEST(DemoPieces, AnchorsFallOnTheBarsControls)
{
    const DemoAnchors& stage = DemoStageView::anchors;
    expectNear(stage.point(DemoAnchor::barStart), { 238, 325 });
    expectNear(stage.point(DemoAnchor::barFinish), { 306, 314 });
    expectNear(stage.at({ DemoAnchor::field, DemoAnchor::barStart, 0.5, false }), { 284, 263.5 });
    expectNear(stage.at({ DemoAnchor::barStart, DemoAnchor::barFinish, 0.5, false }), { 272, 319.5 });
    expectNear(stage.at({ DemoAnchor::rest, DemoAnchor::rest, 0.7, false }), { 420, 168 });
    const DemoAnchors& bar = PracticeBarDemo::anchors;
    expectNear(bar.point(DemoAnchor::barStart), { 208, 109 });
    expectNear(bar.point(DemoAnchor::barFinish), { 276, 98 });
    expectNear(bar.at({ DemoAnchor::field, DemoAnchor::barStart, 0.5, false }), { 254, 62.5 });
}

TEST(DemoPieces, KeycapsAreWiderForLongerLabels)
{
    EXPECT_GE(DemoKeycap(QStringLiteral("Spac")).size().width(), 44);
    EXPECT_LT(DemoKeycap(QStringLiteral("fn")).size().width(), 92);
    EXPECT_GE(DemoKeycap(QStringLiteral("Space")).size().width(), 92);
    EXPECT_EQ(DemoKeycap(QStringLiteral("⌘")).size().height(), 36);
}

// The caret's pixels: what differs between the window drawn with and without it.
QRect caretOf(DemoScenario scenario, int typed)
{
    const QPoint origin(30, 30);
    auto draw = [&](bool caretOn) {
        QImage image(int(DemoAppWindow::width) + 60, int(DemoAppWindow::height) + 60, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        DemoAppWindow(scenario, typed, caretOn).paint(painter, origin);
        return image;
    };
    const QImage on = draw(true);
    const QImage off = draw(false);
    QRect caret;
    for (int y = 0; y < on.height(); ++y)
        for (int x = 0; x < on.width(); ++x)
            if (on.pixel(x, y) != off.pixel(x, y))
                caret |= QRect(x, y, 1, 1);
    return caret.translated(-origin);
}

TEST(DemoAppWindowCaret, FollowsTheLastShownCharacter)
{
    const int all = 1000;
    // The chat's field: 40 high, 14 above the window's bottom.
    const int fieldMiddle = int(DemoAppWindow::height) - 14 - 20;
    const QRect oneLine = caretOf(DemoScenario::holdToTalk, all);
    EXPECT_LT(oneLine.top(), fieldMiddle);
    EXPECT_GT(oneLine.bottom(), fieldMiddle);
    EXPECT_LT(caretOf(DemoScenario::holdToTalk, 1).left(), oneLine.left() - 100);

    // The hands-free sample is longer than the field's line, so it takes two.
    ASSERT_GT(QFontMetricsF(stageFont(12)).horizontalAdvance(qtext(sampleText(DemoScenario::handsFree))),
        DemoAppWindow::width - 2 * 16 - 2 * 12 - 4); // the field, its margins and the caret's room
    const QRect twoLines = caretOf(DemoScenario::handsFree, all);
    EXPECT_GT(twoLines.top(), fieldMiddle - 4) << "on the second line";
    EXPECT_LT(twoLines.left(), oneLine.left() - 100) << "after the few characters of the second line";

    const QRect mailEmpty = caretOf(DemoScenario::pasteLast, 0);
    const QRect mailFull = caretOf(DemoScenario::pasteLast, all);
    EXPECT_EQ(mailFull.top(), mailEmpty.top()) << "one line";
    EXPECT_GT(mailFull.left(), mailEmpty.left() + 100);
}

using Stages = GuideTest;

TEST_F(Stages, TheDemoStageShowsThePointerOnlyForTheBarClickAndPressesWholeGroups)
{
    struct Case {
        DemoScenario scenario;
        double frozen;
        std::vector<std::vector<bool>> pressed;
        QString caption;
    };
    const Case cases[] = {
        { DemoScenario::holdToTalk, 2.0, { { true } }, QStringLiteral("見本：押したまま話す") },
        { DemoScenario::cancel, 3.1, { { false, false }, { true } },
            QStringLiteral("見本：取り消すと、何も送りません") },
        { DemoScenario::barClick, 1.55, {}, QStringLiteral("見本：画面の下のバーをクリック") },
    };
    bind({ KeyCombo::fn }, { KeyCombo::fnSpace });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.scenario)));
        DemoClock::frozen = c.frozen;
        DemoStageView stage(c.scenario, model());
        render(stage, stage.size(), "demo-" + std::string(rawValue(c.scenario)));
        EXPECT_FALSE(stage.player().isRunning()) << "frozen";
        ASSERT_EQ(stage.keycaps().groups().size(), c.pressed.size());
        for (std::size_t g = 0; g < c.pressed.size(); ++g)
            for (const DemoKeycap& key : stage.keycaps().groups()[g])
                EXPECT_EQ(key.pressed(), c.pressed[g].front()) << g;
        EXPECT_EQ(stage.caption()->accessibleName(), c.caption);
        EXPECT_EQ(stage.player().frame().pointer.has_value(), c.scenario == DemoScenario::barClick);
    }
}

TEST_F(Stages, AStageRunsItsPlayerOnlyWhileOnScreenAndMotionIsAllowed)
{
    DemoStageView stage(DemoScenario::holdToTalk, model());
    stage.show();
    QApplication::processEvents();
    EXPECT_TRUE(stage.player().isRunning());
    clock.advance(1.0);
    EXPECT_EQ(stage.caption()->caption(), QStringLiteral("押したまま話す"));
    stage.hide();
    EXPECT_FALSE(stage.player().isRunning());
    stage.show();
    clock.advance(0.05);
    EXPECT_LT(stage.player().time(), 0.1) << "back on screen, it starts from the beginning";

    stage.hide();

    MicrophoneStage microphone(false);
    microphone.show();
    QApplication::processEvents();
    EXPECT_GT(clock.pendingCount(), 0u);
    microphone.setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    EXPECT_EQ(clock.pendingCount(), 0u) << "a minimised window's stage stands still";
    microphone.setWindowState(Qt::WindowNoState);
    QApplication::processEvents();
    EXPECT_GT(clock.pendingCount(), 0u);
    motion.set(true);
    EXPECT_EQ(clock.pendingCount(), 0u) << "reduced motion stops the loop";
    motion.set(false);
    microphone.hide();
    EXPECT_EQ(clock.pendingCount(), 0u) << "nothing runs for a hidden stage";
}

TEST_F(Stages, GrantedPermissionsShowOnlyTheMark)
{
    for (QWidget* stage : std::initializer_list<QWidget*> {
             new MicrophoneStage(true), new AccessibilityStage(true), new GlobeKeyStage(true) }) {
        stage->show();
        QApplication::processEvents();
        EXPECT_EQ(clock.pendingCount(), 0u);
        EXPECT_EQ(shownTexts(*stage).size(), 2u);
        delete stage;
    }
}

TEST_F(Stages, PermissionStagesRenderTheirFrozenMoments)
{
    for (double at : { 2.0, 2.4, 3.0 }) {
        DemoClock::frozen = at;
        MicrophoneStage microphone(false);
        AccessibilityStage accessibility(false);
        GlobeKeyStage globe(false);
        const std::string suffix = std::to_string(int(at * 10));
        const QImage mic = render(microphone, MicrophoneStage::canvasSize, "microphone-" + suffix);
        render(accessibility, AccessibilityStage::canvasSize, "accessibility-" + suffix);
        render(globe, GlobeKeyStage::canvasSize, "globe-" + suffix);
        // The success check stands at the centre only from 2.4 s on.
        EXPECT_EQ(regionHasColour(mic, QRect(232, 172, 16, 16), QColor::fromRgbF(0.17f, 0.57f, 0.36f), 30), at >= 2.4)
            << at;
    }
}

} // namespace
} // namespace veskaro
