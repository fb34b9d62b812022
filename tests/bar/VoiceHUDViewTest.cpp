#include "bar/VoiceHUDView.h"
#include "bar/HUD.h"
#include "bar/VoiceHUDLayout.h"
#include "config/ConfigStore.h"
#include "config/Modes.h"
#include "support/FakeBarPlatform.h"
#include "support/FakeUserDefaults.h"
#include "support/UiTest.h"
#include "support/VirtualDispatcher.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>

namespace veskaro {
namespace {

using namespace test;
using P = VoiceHUDPhase;

const QColor grey(128, 128, 128);
const QColor confirmBlue(157, 211, 255);
constexpr double referenceDate = 978307200;

QColor toQColor(platform::Color c) { return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue)); }

// One bar view over a model of its own, in a mid-grey host window as large as the bar and its margins.
class BarView : public ::testing::Test {
protected:
    BarView()
    {
        host.setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, grey);
        host.setPalette(palette);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        // Away from where the offscreen pointer rests, so that nothing hovers unless a test says so.
        host.move(400, 400);
    }

    void setPhase(P phase, const std::string& message = {}, platform::Color tint = HUD::accent())
    {
        model.setPhase(phase);
        model.setMessage(message);
        model.setTint(tint);
        const VoiceHUDSize size = VoiceHUDLayout::size(phase, message, 580);
        model.setWidth(size.width);
        model.setHeight(size.height);
    }
    QSize room() const
    {
        const VoiceHUDSize margins = VoiceHUDLayout::insets(model.phase(), model.width(), model.height());
        return QSize(int(model.width() + 2 * margins.width), int(model.height() + 2 * margins.height));
    }
    QImage draw(const std::string& name) { return render(host, room(), name); }
    QRect bar() const { return view->barRect().toAlignedRect(); }
    std::vector<VoiceHUDButton*> shownButtons() const
    {
        std::vector<VoiceHUDButton*> shown;
        for (auto* button : view->findChildren<VoiceHUDButton*>())
            if (!button->isHidden())
                shown.push_back(button);
        return shown;
    }
    VoiceHUDButton* button(const QString& name) const
    {
        for (auto* candidate : shownButtons())
            if (candidate->accessibleName() == name)
                return candidate;
        return nullptr;
    }
    QStringList names() const
    {
        QStringList list;
        for (auto* button : shownButtons())
            list << button->accessibleName();
        list.sort();
        return list;
    }
    // Width of the dark capsule on the bar's middle row.
    int drawnWidth(const QImage& image) const
    {
        const int y = bar().center().y();
        int left = -1, right = -1;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).value() < 64) {
                left = left < 0 ? x : left;
                right = x;
            }
        return left < 0 ? 0 : right - left + 1;
    }

    // The view makes one menu row per writing mode when it is made.
    bool modesSet_ = (setModes(defaultModes()), true);
    VirtualDispatcher clock;
    ScopedInstall<platform::Dispatcher> installClock_ { clock };
    FakeUserDefaults defaults;
    ScopedInstall<platform::UserDefaults> installDefaults_ { defaults };
    FakeMotionPreference motion;
    ScopedInstall<platform::MotionPreference> installMotion_ { motion };
    VoiceHUDModel model;
    QWidget host;
    VoiceHUDView* view = new VoiceHUDView(model, &host);
};

TEST_F(BarView, TheIdleBarIsDarkWithTheStartStripAndTheGear)
{
    setPhase(P::idle);
    model.setAccessibilityText("VESKARO Voice、待機中。fn で音声入力");
    const QImage image = draw("bar-idle");
    EXPECT_EQ(bar(), QRect(23, 16, 88, 30)) << "bottom centre inside the margins";
    EXPECT_TRUE(regionHasColour(image, QRect(bar().left() + 8, bar().center().y(), 2, 2), QColor(25, 25, 25), 6));
    EXPECT_TRUE(
        regionHasColour(image, QRect(bar().left() + 40, bar().center().y() - 1, 10, 3), QColor(222, 222, 222), 20))
        << "the start strip";
    EXPECT_FALSE(regionHasColour(image, QRect(0, 0, room().width(), 12), QColor(0, 0, 0), 90)) << "a clear margin";
    EXPECT_EQ(view->accessibleName(), "VESKARO Voice、待機中。fn で音声入力");
    EXPECT_EQ(names(), (QStringList { "書き方を選ぶ", "音声入力を開始" }));
    EXPECT_EQ(button("音声入力を開始")->toolTip(), "音声入力を開始");
    EXPECT_EQ(button("書き方を選ぶ")->toolTip(), "書き方を選ぶ");
    EXPECT_EQ(button("音声入力を開始")->geometry(), QRect(23 + 22, 16, 40, 30)) << "the whole room beside the gear";
    EXPECT_FALSE(view->isAnimating()) << "nothing runs while idle";
}

TEST_F(BarView, RecordingShowsTheControlsAndOneLevelBarPerValue)
{
    setPhase(P::recording);
    model.setLevels({ 0.0, 1.0, 0.5 });
    const QImage image = draw("bar-recording");
    EXPECT_EQ(names(), (QStringList { "録音を取り消す", "録音を確定する" }));
    EXPECT_EQ(button("録音を取り消す")->toolTip(), "録音を取り消す（Esc）");
    EXPECT_EQ(button("録音を確定する")->toolTip(), "録音を確定する");
    const QRect cancel = button("録音を取り消す")->geometry();
    const QRect confirm = button("録音を確定する")->geometry();
    EXPECT_EQ(cancel, QRect(bar().left() + 10, bar().top() + 10, 28, 28));
    EXPECT_TRUE(regionHasColour(image, QRect(cancel.left() + 4, cancel.center().y(), 2, 2), Qt::black, 4));
    EXPECT_TRUE(regionHasColour(image, QRect(confirm.left() + 4, confirm.center().y(), 2, 2), confirmBlue, 4));
    EXPECT_TRUE(regionHasColour(image, QRect(bar().left() + 50, bar().top() + 4, 4, 4), QColor(252, 252, 252), 6))
        << "the light glass";

    // Three bars, each as high as 25 × level + 3, around the bar's centre.
    const int y0 = bar().center().y();
    std::vector<int> heights;
    for (int x = bar().left() + 50; x < bar().right() - 50; ++x) {
        int height = 0;
        for (int y = bar().top(); y <= bar().bottom(); ++y)
            height += image.pixelColor(x, y).value() < 128 ? 1 : 0;
        if (height > 0 && (heights.empty() || image.pixelColor(x - 1, y0).value() >= 128))
            heights.push_back(height);
        else if (height > 0)
            heights.back() = std::max(heights.back(), height);
    }
    ASSERT_EQ(heights.size(), 3u);
    EXPECT_NEAR(heights[0], 3, 1);
    EXPECT_NEAR(heights[1], 28, 1);
    EXPECT_NEAR(heights[2], 15.5, 1.5);
}

TEST_F(BarView, ButtonsCallTheModelsCallbacksAndDoNothingWithoutOne)
{
    setPhase(P::recording);
    draw("bar-buttons");
    int cancelled = 0, finished = 0;
    model.onCancel = [&] { ++cancelled; };
    QTest::mouseClick(button("録音を取り消す"), Qt::LeftButton);
    QTest::mouseClick(button("録音を確定する"), Qt::LeftButton);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(finished, 0) << "no callback, no effect";
    // The round buttons take clicks only inside their circle.
    QTest::mouseClick(button("録音を取り消す"), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(cancelled, 1);

    setPhase(P::idle);
    int started = 0, toggled = 0;
    model.onStart = [&] { ++started; };
    model.onToggleMenu = [&] { ++toggled; };
    QTest::mouseClick(button("音声入力を開始"), Qt::LeftButton);
    QTest::mouseClick(button("書き方を選ぶ"), Qt::LeftButton);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(toggled, 1);
}

TEST_F(BarView, TextPhasesShowTheirSymbolInTheTintAndTheMessage)
{
    struct Case {
        P phase;
        platform::Color tint;
        const char* name;
    };
    for (const Case& c :
        { Case { P::success, HUD::successColor(), "bar-success" }, Case { P::warning, HUD::warnColor(), "bar-warning" },
            Case { P::error, HUD::errorColor(), "bar-error" }, Case { P::message, HUD::accent(), "bar-message" } }) {
        SCOPED_TRACE(c.name);
        setPhase(c.phase, "単語登録を保存しました（2語）", c.tint);
        const QImage image = draw(c.name);
        const QRect symbolColumn(bar().left() + 20, bar().top() + 10, 22, bar().height() - 20);
        EXPECT_TRUE(regionHasColour(image, symbolColumn, toQColor(c.tint), 16));
        EXPECT_TRUE(regionHasColour(
            image, QRect(bar().left() + 52, bar().top() + 10, bar().width() - 72, 30), QColor(46, 46, 46), 40))
            << "the message in black at 0.82";
        EXPECT_TRUE(names().isEmpty());
    }

    setPhase(P::done, {}, HUD::successColor());
    const QImage done = draw("bar-done");
    EXPECT_TRUE(regionHasColour(done, bar(), toQColor(HUD::successColor()), 16));
    setPhase(P::processing);
    const QImage processing = draw("bar-processing");
    EXPECT_TRUE(regionHasColour(processing, bar().adjusted(20, 10, -20, -10), Qt::black, 40));
    EXPECT_TRUE(view->isAnimating()) << "the activity indicator turns";
}

TEST_F(BarView, ALongMessageWrapsAndTheBarGrows)
{
    const std::string message(200, 'x');
    const std::string japanese = "入力先かカーソル位置が変わったため、取り消しを止めました。もう一度お試しください。";
    setPhase(P::warning, japanese, HUD::warnColor());
    EXPECT_EQ(model.height(), 50) << "one line";
    EXPECT_GT(model.width(), 210);
    setPhase(P::warning, japanese + japanese + japanese, HUD::warnColor());
    EXPECT_EQ(model.width(), 580);
    EXPECT_GT(model.height(), 50) << "wrapped onto more lines";
    draw("bar-warning-long");
    setPhase(P::warning, "", HUD::warnColor());
    EXPECT_EQ(model.width(), 210);
    EXPECT_EQ(model.height(), 50);
}

TEST_F(BarView, DemonstrationsPaintTheLightBarPlainWhite)
{
    setPhase(P::success, "見本", HUD::successColor());
    const QImage image = draw("bar-glass");
    const QPoint probe(bar().left() + 12, bar().center().y() - 14);
    const QColor glass = image.pixelColor(probe);
    model.demo = true;
    view->update();
    const QColor plain = draw("bar-demo").pixelColor(probe);
    EXPECT_NE(glass, plain);
    EXPECT_GE(plain.value(), 250) << "white at 0.96 over grey";
}

TEST_F(BarView, TheMenuMarksTheStoredModeOnly)
{
    setPhase(P::modeMenu);
    model.setMode("mail");
    const QImage image = draw("bar-menu");
    EXPECT_EQ(room(), QSize(214, 241));
    EXPECT_EQ(button("書き方のメニューを閉じる")->toolTip(), "書き方を選ぶ");
    for (const WritingMode& mode : modes()) {
        VoiceHUDButton* row = button(QString::fromStdString("書き方：" + mode.label));
        ASSERT_TRUE(row) << mode.label;
        EXPECT_EQ(row->isChecked(), mode.key == "mail") << mode.label;
        const QRect check(row->geometry().left() + 8, row->geometry().top() + 6, 12, 16);
        EXPECT_EQ(regionHasColour(image, check, QColor(235, 235, 235), 20), mode.key == "mail") << mode.label;
    }
    EXPECT_EQ(button("書き方：メール")->geometry().height(), 28);

    model.setMode("unknown");
    const QImage unmarked = draw("bar-menu-unknown");
    for (auto* row : shownButtons())
        EXPECT_FALSE(row->isChecked()) << row->accessibleName().toStdString();
    EXPECT_FALSE(
        regionHasColour(unmarked, QRect(bar().left() + 12, bar().top() + 30, 12, 140), QColor(235, 235, 235), 20));

    int chosen = 0;
    model.onSelectMode = [&](const std::string& key) {
        ++chosen;
        EXPECT_EQ(key, "chat");
    };
    QTest::mouseClick(button("書き方：チャット"), Qt::LeftButton);
    EXPECT_EQ(chosen, 1);
}

TEST_F(BarView, TheRowUnderThePointerIsHighlightedAndMovingOnKeepsIt)
{
    setPhase(P::modeMenu);
    draw("bar-menu-hover-before");
    VoiceHUDButton* mail = button("書き方：メール");
    VoiceHUDButton* chat = button("書き方：チャット");
    auto enter = [](QWidget* row) {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(row, &event);
    };
    auto leave = [](QWidget* row) {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(row, &event);
    };
    enter(mail);
    EXPECT_EQ(view->hoveredMode(), "mail");
    const QImage image = draw("bar-menu-hover");
    const QPoint inMail = mail->geometry().topLeft() + QPoint(3, 14);
    EXPECT_TRUE(regionHasColour(image, QRect(inMail, QSize(2, 2)), QColor(50, 50, 50), 8)) << "white at 0.13";
    EXPECT_FALSE(
        regionHasColour(image, QRect(chat->geometry().topLeft() + QPoint(3, 14), QSize(2, 2)), QColor(50, 50, 50), 8));
    enter(chat);
    leave(mail);
    EXPECT_EQ(view->hoveredMode(), "chat") << "the row entered first keeps the highlight";
    leave(chat);
    EXPECT_FALSE(view->hoveredMode());
}

TEST_F(BarView, ThePointerOverTheWholeRoomIsHoveringAndAHiddenViewIsNot)
{
    setPhase(P::idle);
    draw("bar-hover-room");
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1)); // in the margin
    QApplication::sendEvent(view, &enter);
    EXPECT_TRUE(model.isHovering());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view, &leave);
    EXPECT_FALSE(model.isHovering());
    QApplication::sendEvent(view, &enter);
    host.hide();
    EXPECT_FALSE(model.isHovering()) << "a view off the screen has no pointer over it";
}

TEST_F(BarView, HoverScalesTheBarOutsideTheMenu)
{
    setPhase(P::idle);
    draw("bar-hover-before");
    model.setIsHovering(true);
    EXPECT_TRUE(view->isAnimating());
    clock.advance(0.2);
    EXPECT_DOUBLE_EQ(view->scale(), 1.25);
    EXPECT_NEAR(drawnWidth(draw("bar-hover")), 110, 1);
    EXPECT_GT(button("書き方を選ぶ")->geometry().width(), 22) << "the controls scale with the bar";
    clock.advance(0.1);
    EXPECT_FALSE(view->isAnimating()) << "the timer stops with the move";

    setPhase(P::modeMenu);
    clock.advance(0.2);
    EXPECT_DOUBLE_EQ(view->scale(), 1.0) << "no hover scale in the menu";
    EXPECT_TRUE(model.isHovering());

    setPhase(P::idle);
    motion.set(true);
    model.setIsHovering(false);
    model.setIsHovering(true);
    EXPECT_DOUBLE_EQ(view->scale(), 1.25) << "reduce motion: at once";
}

TEST_F(BarView, TheAttentionRingPulsesWithTheWallClock)
{
    setPhase(P::idle);
    model.setAttention(true);
    // Half way through a period: 6 outside the bar at opacity 0.575.
    clock.setWallClock(referenceDate + 1.4 * 1000 + 0.7);
    auto ring = view->ring();
    ASSERT_TRUE(ring);
    EXPECT_NEAR(ring->first, 6, 1e-6);
    EXPECT_NEAR(ring->second, 0.575, 1e-6);
    QImage image = draw("bar-ring");
    const int y = bar().center().y();
    EXPECT_TRUE(regionHasColour(image, QRect(bar().left() - 7, y, 2, 1), QColor(145, 170, 192), 12))
        << "the ring's blue over grey at 0.575";
    EXPECT_TRUE(view->isAnimating()) << "a frame timer while the ring moves";

    clock.setWallClock(referenceDate + 1.4 * 1000 + 1.3999);
    EXPECT_NEAR(view->ring()->first, 9, 1e-3);
    EXPECT_NEAR(view->ring()->second, 0.15, 1e-3);

    motion.set(true);
    EXPECT_EQ(view->ring(), std::make_pair(6.0, 0.9));
    EXPECT_FALSE(view->isAnimating()) << "a still ring needs no timer";
    image = draw("bar-ring-still");
    EXPECT_TRUE(regionHasColour(image, QRect(bar().left() - 7, y, 2, 1), QColor(154, 203, 243), 12));

    motion.set(false);
    for (P phase : { P::modeMenu, P::recording }) {
        setPhase(phase);
        EXPECT_FALSE(view->ring()) << "only around the idle bar";
    }
    setPhase(P::idle);
    model.setAttention(false);
    EXPECT_FALSE(view->ring());
    clock.advance(0.1);
    EXPECT_FALSE(view->isAnimating());
}

} // namespace
} // namespace veskaro

int main(int argc, char** argv) { return veskaro::test::runUiTests(argc, argv); }
