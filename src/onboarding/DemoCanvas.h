#pragma once

#include "onboarding/DemoPlayer.h"
#include "onboarding/StageMotion.h"

#include <QLabel>
#include <QWidget>

#include <functional>

namespace veskaro {

class VoiceHUDView;

// A fixed canvas of a demonstration: what `paintUnder` draws, the real bar view of the player's bar
// model in `barFrame` (it takes no clicks), and what `paintOver` draws above the bar. Repaints whenever
// the player moves.
class DemoCanvas final : public QWidget {
public:
    DemoCanvas(DemoPlayer& player, QSize size, QRectF barFrame, QWidget* parent = nullptr);

    std::function<void(QPainter&)> paintUnder;
    std::function<void(QPainter&)> paintOver;
    VoiceHUDView* barView() const { return bar_; }
    // Draws again what lies in `region`, both layers.
    void refresh(const QRegion& region);
    void refresh();

    QSize sizeHint() const override { return size_; }
    QSize minimumSizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize size_;
    VoiceHUDView* bar_;
    QWidget* over_;
};

// A view that plays one demonstration: its player runs while the view is on screen (from the start of
// the loop each time it comes back), and each move of the player reaches follow().
class DemoPlayerView : public QWidget {
public:
    DemoPlayer& player() { return player_; }

protected:
    DemoPlayerView(DemoScenario scenario, QWidget* parent);
    ~DemoPlayerView() override;
    // Brings the view up to the player's frame; not `animated` for the first frame.
    virtual void follow(bool animated) = 0;
    // Call at the end of the subclass's constructor.
    void followPlayer();

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    DemoPlayer player_;
};

// One line that says what a demonstration shows: read as "見本：" and the line; a new line fades in
// over the old one, drawn as its demonstration's player moves.
class StageCaption final : public QLabel {
public:
    // A `height` of 0 takes the line's own height. A line that is no `sample` is read as it stands.
    explicit StageCaption(double height = 0, bool sample = true, QWidget* parent = nullptr);
    // Also repaints a fade still under way, so call it at every frame.
    void setCaption(const QString& caption, bool animated = true);
    const QString& caption() const { return caption_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double fadeSeconds = 0.2;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double height_;
    bool sample_;
    QString caption_;
    QString previous_;
    StageTween fade_;
    double paintedFade_ = 1;
};

} // namespace veskaro
