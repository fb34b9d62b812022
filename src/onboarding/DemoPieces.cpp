#include "onboarding/DemoPieces.h"

#include "bar/VoiceHUDLayout.h"
#include "onboarding/OnboardingText.h"

#include "settings/VoiceSettingsTheme.h"

#include <QFontMetricsF>

#include <cmath>

namespace veskaro {

namespace {

QColor mix(const QColor& a, const QColor& b, double t)
{
    auto channel = [t](float x, float y) { return float(x + (y - x) * t); };
    return QColor::fromRgbF(channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()), channel(a.blueF(), b.blueF()),
        channel(a.alphaF(), b.alphaF()));
}

const QColor pressBlue = srgb(0.36, 0.66, 0.98);

} // namespace

StageShadow::StageShadow(QColor colour, double radius, QPointF offset)
    : colour_(colour)
    , radius_(radius)
    , offset_(offset)
{
}

void StageShadow::drawPath(QPainter& painter, const QPainterPath& path)
{
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QRectF bounds = path.boundingRect();
    const QRectF key(QPointF(0, 0), bounds.size());
    if (key != key_ || ratio != ratio_) {
        key_ = key;
        ratio_ = ratio;
        shadow_ = ui::makeShadow(path.translated(-bounds.topLeft()), colour_, radius_, ratio);
    }
    painter.drawImage(bounds.topLeft() + shadow_.origin + offset_, shadow_.image);
}

void StageShadow::drawRounded(QPainter& painter, const QRectF& rect, double corner)
{
    drawPath(painter, roundedRect(rect, corner));
}

QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void fillCircle(QPainter& painter, QPointF centre, double diameter, const QColor& colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
}

void paintImitationWindow(QPainter& painter, const QRectF& frame, StageShadow& shadow, const QColor& outline,
    const std::function<void()>& content)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    shadow.drawRounded(painter, frame, 12);
    painter.setClipPath(roundedRect(frame, 12));
    content();
    painter.setClipping(false);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 11.5));
    painter.restore();
}

void paintTrafficLights(QPainter& painter, double left, double y, double diameter, double spacing)
{
    const QColor lights[] = { srgb(1, 0.37, 0.34), srgb(1, 0.74, 0.18), srgb(0.16, 0.79, 0.25) };
    double x = left + diameter / 2;
    for (const QColor& light : lights) {
        fillCircle(painter, QPointF(x, y), diameter, light);
        x += diameter + spacing;
    }
}

DemoKeycap::DemoKeycap(QString label, bool pressed)
    : label_(std::move(label))
    , press_(pressed ? 1 : 0, pressSeconds, QEasingCurve::OutCubic)
{
}

void DemoKeycap::setPressed(bool pressed, bool animated) { press_.retarget(pressed ? 1 : 0, animated); }

QSizeF DemoKeycap::size() const
{
    const double text = QFontMetricsF(stageFont(13, QFont::Medium)).horizontalAdvance(label_);
    const double minimum = OnboardingText::characterCount(label_.toStdString()) < 5 ? 44 : 92;
    return { std::max(minimum, std::ceil(text) + 24), height };
}

void DemoKeycap::paint(QPainter& painter, QPointF centre) const
{
    const double p = press_.value();
    const QSizeF s = size();
    const QRectF face(centre.x() - s.width() / 2, centre.y() - s.height() / 2 + 2 * p, s.width(), s.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The key's edge: a hard shadow straight down.
    painter.fillPath(roundedRect(face.translated(0, 2.5 + (0.5 - 2.5) * p), 7), black(0.13 + (0.03 - 0.13) * p));
    const QPainterPath shape = roundedRect(face, 7);
    painter.fillPath(shape, mix(Qt::white, srgb(0.86, 0.94, 1.0), p));
    const double border = 1 + 0.5 * p;
    painter.setPen(QPen(mix(black(0.14), pressBlue, p), border));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRect(face.adjusted(border / 2, border / 2, -border / 2, -border / 2), 7 - border / 2));
    painter.setFont(stageFont(13, QFont::Medium));
    painter.setPen(VoiceSettingsTheme::ink());
    painter.drawText(face, Qt::AlignCenter, label_);
    painter.restore();
}

void DemoKeycapRow::setGroups(const std::vector<std::vector<std::string>>& labels)
{
    if (labels == labels_)
        return;
    labels_ = labels;
    groups_.clear();
    for (const auto& group : labels) {
        groups_.emplace_back();
        for (const std::string& label : group)
            groups_.back().emplace_back(qtext(label));
    }
}

void DemoKeycapRow::setPressed(std::size_t group, bool pressed, bool animated)
{
    if (group < groups_.size())
        for (DemoKeycap& key : groups_[group])
            key.setPressed(pressed, animated);
}

double DemoKeycapRow::width(double keySpacing, double groupSpacing) const
{
    double total = 0;
    std::size_t shownGroups = 0;
    for (const auto& group : groups_) {
        if (shownGroups++)
            total += groupSpacing;
        for (std::size_t i = 0; i < group.size(); ++i)
            total += group[i].size().width() + (i ? keySpacing : 0);
    }
    return total;
}

void DemoKeycapRow::paint(QPainter& painter, QPointF centre, double keySpacing, double groupSpacing) const
{
    double x = centre.x() - width(keySpacing, groupSpacing) / 2;
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        if (g)
            x += groupSpacing;
        for (std::size_t i = 0; i < groups_[g].size(); ++i) {
            if (i)
                x += keySpacing;
            const double w = groups_[g][i].size().width();
            groups_[g][i].paint(painter, QPointF(x + w / 2, centre.y()));
            x += w;
        }
    }
}

bool DemoKeycapRow::moving() const
{
    for (const auto& group : groups_)
        for (const DemoKeycap& key : group)
            if (key.moving())
                return true;
    return false;
}

DemoPointerView::DemoPointerView(bool pressed)
    : pressed_(pressed)
    , ring_(pressed ? 1 : 0, ringSeconds, QEasingCurve::OutCubic)
    , shadow_(black(0.25), 1.5, QPointF(0, 1))
{
}

void DemoPointerView::setPressed(bool pressed, bool animated)
{
    pressed_ = pressed;
    ring_.retarget(pressed ? 1 : 0, animated);
}

void DemoPointerView::paint(QPainter& painter, QPointF tip)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double ring = ring_.value();
    if (ring > 0) {
        const double diameter = 12 + (30 - 12) * ring;
        QColor colour = pressBlue;
        colour.setAlphaF(float(0.8 * ring));
        painter.setPen(QPen(colour, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(tip, diameter / 2, diameter / 2);
    }
    QPolygonF arrow({ { 0, 0 }, { 0, 17 }, { 4.3, 13 }, { 7.4, 19.6 }, { 10.2, 18.4 }, { 7.2, 12 }, { 12.6, 12 } });
    const double scale = pressed_ ? 0.88 : 1.1;
    QPainterPath path;
    path.addPolygon(arrow);
    path.closeSubpath();
    QTransform placed;
    placed.translate(tip.x(), tip.y());
    placed.scale(scale, scale);
    const QPainterPath shape = placed.map(path);
    shadow_.drawPath(painter, shape);
    painter.setPen(QPen(Qt::white, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::black);
    painter.drawPath(shape);
    painter.restore();
}

QRegion DemoPointerView::place(QPointF tip, bool pressed, bool animated)
{
    QRegion dirty;
    if (!tip_ || tip != *tip_ || pressed != pressed_ || ring_.moving()) {
        dirty += bounds(tip);
        if (tip_)
            dirty += bounds(*tip_);
    }
    setPressed(pressed, animated);
    tip_ = tip;
    return dirty;
}

QRegion DemoPointerView::hide()
{
    const QRegion dirty = tip_ ? QRegion(bounds(*tip_)) : QRegion();
    tip_.reset();
    return dirty;
}

void DemoPointerView::paint(QPainter& painter)
{
    if (tip_)
        paint(painter, *tip_);
}

QRect DemoPointerView::bounds(QPointF tip) { return QRectF(tip - QPointF(18, 18), QSizeF(40, 46)).toAlignedRect(); }

QPointF DemoAnchors::point(DemoAnchor anchor) const
{
    switch (anchor) {
    case DemoAnchor::field:
        return field;
    case DemoAnchor::barStart: {
        const VoiceHUDSize idle = VoiceHUDLayout::idleSize;
        return { barCentreX - idle.width / 2 + 42, barBottom - VoiceHUDLayout::inset(idle.height) - idle.height / 2 };
    }
    case DemoAnchor::barFinish: {
        const VoiceHUDSize recording = VoiceHUDLayout::size(VoiceHUDPhase::recording, "", 380);
        return { barCentreX + recording.width / 2 - 24,
            barBottom - VoiceHUDLayout::inset(recording.height) - recording.height / 2 };
    }
    case DemoAnchor::rest:
        break;
    }
    return rest;
}

QPointF DemoAnchors::at(const DemoPointer& pointer) const
{
    const QPointF from = point(pointer.from);
    return from + pointer.progress * (point(pointer.to) - from);
}

bool demoCaretOn(double playerSeconds)
{
    const double halves = std::floor(2 * playerSeconds);
    if (!std::isfinite(halves))
        return true; // a frozen time no clock reaches: the caret simply shows
    return std::fmod(halves, 2) == 0;
}

} // namespace veskaro
