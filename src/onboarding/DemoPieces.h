#pragma once

#include "onboarding/DemoScenario.h"
#include "onboarding/StageMotion.h"
#include "ui/Shadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace veskaro {

// A soft shadow of one shape, made again only when the shape's size or the screen's scale changes.
class StageShadow {
public:
    StageShadow(QColor colour, double radius, QPointF offset);
    // Draws the shadow of the rounded rectangle `rect` (corner `corner`).
    void drawRounded(QPainter& painter, const QRectF& rect, double corner);
    void drawPath(QPainter& painter, const QPainterPath& path);

private:
    QColor colour_;
    double radius_;
    QPointF offset_;
    QRectF key_;
    double ratio_ = 0;
    ui::Shadow shadow_;
};

QPainterPath roundedRect(const QRectF& rect, double radius);
// A filled circle of `diameter` centred on `centre`.
void fillCircle(QPainter& painter, QPointF centre, double diameter, const QColor& colour);
// An imitation window of radius 12 in `frame`: its shadow, what `content` paints clipped to its shape,
// and its outline.
void paintImitationWindow(QPainter& painter, const QRectF& frame, StageShadow& shadow, const QColor& outline,
    const std::function<void()>& content);
// The window buttons of an imitation window, left to right from `left` on the line `y`.
void paintTrafficLights(QPainter& painter, double left, double y, double diameter, double spacing);

// A key of a demonstration, going down and up with its demonstration.
class DemoKeycap {
public:
    explicit DemoKeycap(QString label, bool pressed = false);
    const QString& label() const { return label_; }
    void setPressed(bool pressed, bool animated = true);
    bool pressed() const { return press_.target() > 0.5; }
    bool moving() const { return press_.moving(); }
    QSizeF size() const;
    // Centred on `centre` as laid out (a pressed key is drawn lower).
    void paint(QPainter& painter, QPointF centre) const;

    static constexpr double height = 36;
    static constexpr double pressSeconds = 0.08;

private:
    QString label_;
    StageTween press_;
};

// A row of keycap groups: keys `keySpacing` apart inside a group, groups `groupSpacing` apart.
class DemoKeycapRow {
public:
    // Replaces the keycaps when the labels changed; keeps them (and their motion) otherwise.
    void setGroups(const std::vector<std::vector<std::string>>& labels);
    void setPressed(std::size_t group, bool pressed, bool animated = true);
    double width(double keySpacing, double groupSpacing) const;
    void paint(QPainter& painter, QPointF centre, double keySpacing, double groupSpacing) const;
    bool moving() const;
    const std::vector<std::vector<DemoKeycap>>& groups() const { return groups_; }

private:
    std::vector<std::vector<std::string>> labels_;
    std::vector<std::vector<DemoKeycap>> groups_;
};

// The drawn mouse pointer; a press grows a ring around its tip.
class DemoPointerView {
public:
    explicit DemoPointerView(bool pressed = false);
    void setPressed(bool pressed, bool animated = true);
    bool pressed() const { return pressed_; }
    bool moving() const { return ring_.moving(); }
    void paint(QPainter& painter, QPointF tip);
    // Puts the tip at `tip` for the next paint(painter); answers what must be drawn again for it.
    QRegion place(QPointF tip, bool pressed, bool animated);
    // Takes the pointer away; answers where it was.
    QRegion hide();
    void paint(QPainter& painter);
    // What the pointer may cover with its tip at `tip`: arrow, shadow and the grown ring.
    static QRect bounds(QPointF tip);

    static constexpr double ringSeconds = 0.25;

private:
    bool pressed_;
    std::optional<QPointF> tip_;
    StageTween ring_;
    StageShadow shadow_;
};

// Where the pointer's anchors stand on a canvas: two fixed points, and the bar's controls computed
// from the bar's layout for a bar view centred on `barCentreX` whose frame ends at `barBottom`.
struct DemoAnchors {
    QPointF field;
    QPointF rest;
    double barCentreX = 0;
    double barBottom = 0;

    QPointF point(DemoAnchor anchor) const;
    QPointF at(const DemoPointer& pointer) const;
};

// The caret of the demonstrations blinks with the player's clock: on for the first half of every second.
bool demoCaretOn(double playerSeconds);

} // namespace veskaro
