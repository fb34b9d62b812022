#pragma once

#include "bar/VoiceHUDModel.h"
#include "platform/Dispatch.h"
#include "ui/Shadow.h"

#include <QAbstractButton>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veskaro {

class VoiceHUDButton;
class VoiceHUDTextBlock;

// The floating bar drawn from one model, in one widget: the bar sits at the bottom centre of the room
// it is given, inside the transparent margins of the layout, and its buttons (accessible children with
// tooltips) call the model's callbacks. Everything shown comes from the model; the view's own motion is
// the hover scale, the attention ring and the moves to changes the model made inside an animation.
// Always in the light colour scheme. Main thread; needs an installed dispatcher for its clock.
class VoiceHUDView final : public QWidget {
public:
    explicit VoiceHUDView(VoiceHUDModel& model, QWidget* parent = nullptr);
    ~VoiceHUDView() override;

    // Whether the window around the view is blended by a compositor. Without one the view paints no
    // shadow and fills opaquely; the window then shows only `outline()` (its shape).
    void setCompositing(bool compositing);
    // The opacity of everything painted: a fading window's alpha.
    void setPaintOpacity(qreal opacity);
    // What the bar and its ring cover as drawn now, in the view's coordinates.
    QRegion outline() const;
    // Runs whenever outline() changes.
    std::function<void()> onOutlineChanged;

    // What is drawn at the moment, for inspection.
    QRectF barRect() const; // without the hover scale
    qreal scale() const;
    // The attention ring's distance outside the bar and its opacity; none while no ring is drawn.
    std::optional<std::pair<qreal, qreal>> ring() const;
    bool isAnimating() const { return frameTimer_ != nullptr; }
    const std::optional<std::string>& hoveredMode() const { return hoveredMode_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A value on its way to a target.
    struct Tween {
        double from = 0;
        double to = 0;
        double start = 0;
        VoiceHUDAnimation animation;
        double at(double now) const;
        bool moving(double now) const;
        void retarget(double target, double now, const VoiceHUDAnimation& along);
    };
    struct Frame; // the geometry of one moment

    void modelChanged(VoiceHUDField field);
    void motionChanged();
    Frame frameAt(double now) const;
    // `insideOnly`: what is painted lies inside the capsule, away from its edges.
    void paintBar(QPainter& painter, const Frame& frame, double now, bool insideOnly);
    void paintContent(QPainter& painter, VoiceHUDPhase phase, const QRectF& bar, double now);
    void paintIdleRow(QPainter& painter, const QRectF& row, bool menuOpen);
    void paintMenu(QPainter& painter, const QRectF& bar);
    void paintControls(QPainter& painter, const QRectF& bar, VoiceHUDPhase phase, double now);
    void paintTextRow(QPainter& painter, const QRectF& bar, VoiceHUDPhase phase);
    void paintSpinner(QPainter& painter, const QRectF& bar, double now);
    void paintRing(QPainter& painter, const QRectF& bar, double radius, double now);
    void paintShadow(QPainter& painter, const QRectF& bar, double radius);
    void buildButtons();
    void layoutButtons();
    void retargetScale(double now);
    // Starts, changes or stops the frame timer for what moves now.
    void scheduleFrames();
    void updateOutline();
    void tick();
    double now() const;
    bool ringMoves() const;
    QRectF levelArea(const Frame& frame) const;
    QRegion ringArea(const Frame& frame) const;
    // The message laid out for that width, kept while neither changes.
    const VoiceHUDTextBlock& messageBlock(double width);

    VoiceHUDModel& model_;
    VoiceHUDModel::Subscription subscription_;
    std::uint64_t motionObserver_ = 0;
    bool reduceMotion_ = false;
    bool compositing_ = true;
    qreal paintOpacity_ = 1;
    std::optional<std::string> hoveredMode_;

    Tween width_;
    Tween height_;
    Tween scale_;
    Tween fade_; // from the earlier phase (0) to the current one (1)
    VoiceHUDPhase earlierPhase_;
    VoiceHUDPhase currentPhase_;
    std::vector<Tween> levels_;

    platform::WorkItemPtr frameTimer_;
    double frameInterval_ = 0;
    bool wholeFrames_ = false; // the last frame moved more than the levels
    std::optional<std::pair<qreal, qreal>> paintedRing_;
    QRegion outline_;
    struct ShadowKey {
        QSizeF size;
        double radius = -1;
        bool dark = false;
        qreal ratio = 0;
        bool operator==(const ShadowKey&) const = default;
    };
    ShadowKey shadowKey_;
    ui::Shadow shadow_;
    std::unique_ptr<VoiceHUDTextBlock> messageBlock_;
    std::string messageBlockText_;
    double messageBlockWidth_ = 0;

    VoiceHUDButton* start_ = nullptr;
    VoiceHUDButton* gear_ = nullptr;
    VoiceHUDButton* cancel_ = nullptr;
    VoiceHUDButton* confirm_ = nullptr;
    std::vector<std::pair<std::string, VoiceHUDButton*>> rows_;
};

// A control of the bar: it paints nothing (the view does), takes no focus, and is hit only inside its
// shape. A checkable one leaves its state to its owner.
class VoiceHUDButton final : public QAbstractButton {
public:
    VoiceHUDButton(const QString& accessibleName, const QString& toolTip, QWidget* parent);
    bool round = false;
    std::function<void(bool entered)> onHover;

protected:
    void paintEvent(QPaintEvent*) override { }
    bool hitButton(const QPoint& position) const override;
    void nextCheckState() override { }
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

} // namespace veskaro
