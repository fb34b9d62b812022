#include "bar/VoiceHUDView.h"

#include "bar/VoiceHUDLayout.h"
#include "bar/VoiceHUDText.h"
#include "config/Modes.h"
#include "platform/MotionPreference.h"
#include "ui/Colors.h"
#include "ui/Fonts.h"
#include "ui/Shadow.h"
#include "ui/Symbols.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace veskaro {

namespace {

constexpr double frameInterval = 0.016; // moving parts: about every display frame
constexpr double levelFrameInterval = 1.0 / 30; // the level meter alone: enough for bars that move every 0.06 s
// The ring moves slowly: it is drawn again once it has moved or faded by a visible step.
constexpr double ringDistanceStep = 0.25, ringOpacityStep = 0.025;
constexpr double spinnerInterval = 0.1; // the activity indicator steps ten times a second
constexpr double hoverDuration = 0.16;
constexpr double menuRadius = 15;
constexpr double borderWidth = 0.8;
constexpr double ringWidth = 3;
constexpr double ringPeriod = 1.4;
// The platform clock's reference date (1 January 2001) in seconds since 1970.
constexpr double referenceDate = 978307200;
// Material icons fill less of their em than the platform's symbols of the same point size.
constexpr double symbolScale = 1.3;

// Idle row and menu, in points from the bar's edges.
constexpr double idleRowHeight = 30, idleLeftInset = 22, idleRightInset = 4, gearSide = 22;
constexpr double menuSideInset = 4, menuRowInset = 8, headerHeight = 24, headerInset = 12;
constexpr double checkColumn = 12, checkSpacing = 8, dividerInset = 6, dividerGap = 8;
// Controls row and text row.
constexpr double controlsInset = 10, controlSide = 28, controlGap = 9;
constexpr double waveformWidth = 60, waveformHeight = 30, levelBarWidth = 2.75, levelSpacing = 4.5;
constexpr double textRowInset = 20, symbolColumn = 22, symbolSpacing = 10, textLineSpacing = 3;

const QColor confirmBlue = QColor::fromRgbF(157 / 255.0, 211 / 255.0, 1.0);

bool isDark(VoiceHUDPhase phase) { return phase == VoiceHUDPhase::idle || phase == VoiceHUDPhase::modeMenu; }

QColor white(qreal opacity) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity)); }
QColor black(qreal opacity) { return QColor::fromRgbF(0, 0, 0, static_cast<float>(opacity)); }

QColor toQColor(const platform::Color& colour)
{
    return QColor::fromRgbF(static_cast<float>(colour.red), static_cast<float>(colour.green),
        static_cast<float>(colour.blue), static_cast<float>(colour.alpha));
}

enum class SymbolWeight { medium, semibold, bold };

// The icon font has one weight: heavier symbols get an outline of their own colour. The glyph's path
// is made once per symbol and size.
void drawSymbol(QPainter& painter, std::string_view name, double points, SymbolWeight weight, const QColor& colour,
    const QRectF& box)
{
    const int pixels = static_cast<int>(std::lround(points * symbolScale));
    static std::map<std::pair<std::string, int>, QPainterPath> glyphs;
    auto [found, made] = glyphs.try_emplace({ std::string(name), pixels });
    if (made) {
        const QFont font = ui::symbolFont(pixels);
        const QString glyph = ui::symbolGlyph(name);
        found->second.addText(-QFontMetricsF(font).tightBoundingRect(glyph).center(), font, glyph);
    }
    const QPainterPath path = found->second.translated(box.center());
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.fillPath(path, colour);
    const double outline = weight == SymbolWeight::bold ? 0.1 : weight == SymbolWeight::semibold ? 0.05 : 0;
    if (outline > 0)
        painter.strokePath(path, QPen(colour, points * outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.restore();
}

QPainterPath roundedPath(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Bar-local rectangles of a bar w × h.
QRectF idleRow(double w, double h, bool inMenu)
{
    return { 0, inMenu ? h - idleRowHeight : (h - idleRowHeight) / 2, w, idleRowHeight };
}
QRectF startArea(const QRectF& row)
{
    return { idleLeftInset, row.top(), row.width() - idleLeftInset - idleRightInset - gearSide, row.height() };
}
QRectF gearBox(const QRectF& row)
{
    return { row.width() - idleRightInset - gearSide, row.top() + (row.height() - gearSide) / 2, gearSide, gearSide };
}
double menuRowsBottom(double h) { return h - idleRowHeight - 1 - dividerGap; }
QRectF menuRow(double w, double h, std::size_t index, std::size_t count)
{
    const double top = menuRowsBottom(h) - static_cast<double>(count - index) * VoiceHUDLayout::menuRowHeight;
    return { menuSideInset, top, w - 2 * menuSideInset, VoiceHUDLayout::menuRowHeight };
}
QRectF cancelCircle(double, double h) { return { controlsInset, h / 2 - controlSide / 2, controlSide, controlSide }; }
QRectF confirmCircle(double w, double h)
{
    return { w - controlsInset - controlSide, h / 2 - controlSide / 2, controlSide, controlSide };
}
QRectF waveformBox(double w, double h)
{
    return { w / 2 - waveformWidth / 2, h / 2 - waveformHeight / 2, waveformWidth, waveformHeight };
}

} // namespace

struct VoiceHUDView::Frame {
    QRectF bar; // unscaled, in the view's coordinates
    qreal radius = 0;
    qreal scale = 1;
    QTransform transform; // the hover scale about the bar's centre
    double fade = 1; // of the current phase over the earlier one
};

double VoiceHUDView::Tween::at(double now) const { return from + (to - from) * animation.progress(now - start); }

bool VoiceHUDView::Tween::moving(double now) const
{
    return from != to && animation.animates() && now - start < animation.settlingTime();
}

void VoiceHUDView::Tween::retarget(double target, double now, const VoiceHUDAnimation& along)
{
    from = along.animates() ? at(now) : target;
    to = target;
    start = now;
    animation = along;
}

VoiceHUDButton::VoiceHUDButton(const QString& accessibleName, const QString& toolTip, QWidget* parent)
    : QAbstractButton(parent)
{
    setAccessibleName(accessibleName);
    if (!toolTip.isEmpty())
        setToolTip(toolTip);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
}

bool VoiceHUDButton::hitButton(const QPoint& position) const
{
    if (!round)
        return rect().contains(position);
    const QPointF offset = QPointF(position) + QPointF(0.5, 0.5) - QRectF(rect()).center();
    const double radius = std::min(width(), height()) / 2.0;
    return offset.x() * offset.x() + offset.y() * offset.y() <= radius * radius;
}

void VoiceHUDButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    if (onHover)
        onHover(true);
}

void VoiceHUDButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    if (onHover)
        onHover(false);
}

VoiceHUDView::VoiceHUDView(VoiceHUDModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , earlierPhase_(model.phase())
    , currentPhase_(model.phase())
{
    setPalette(ui::lightPalette());
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAccessibleName(QString::fromStdString(model_.accessibilityText()));
    const double start = now();
    width_ = { model_.width(), model_.width(), start, {} };
    height_ = { model_.height(), model_.height(), start, {} };
    scale_ = { 1, 1, start, {} };
    fade_ = { 1, 1, start, {} };
    for (double level : model_.levels())
        levels_.push_back({ level, level, start, {} });
    if (platform::Installed<platform::MotionPreference>::available()) {
        reduceMotion_ = platform::reduceMotion();
        motionObserver_
            = platform::Installed<platform::MotionPreference>::get().addObserver([this] { motionChanged(); });
    }
    buildButtons();
    subscription_ = model_.observe([this](VoiceHUDField field) { modelChanged(field); });
    retargetScale(start);
    layoutButtons();
    updateOutline();
}

VoiceHUDView::~VoiceHUDView()
{
    if (frameTimer_)
        frameTimer_->cancel();
    if (motionObserver_ && platform::Installed<platform::MotionPreference>::available())
        platform::Installed<platform::MotionPreference>::get().removeObserver(motionObserver_);
}

double VoiceHUDView::now() const { return platform::uptime(); }

void VoiceHUDView::buildButtons()
{
    auto make = [this](const char* name, const char* tip, std::function<void()> VoiceHUDModel::*callback) {
        auto* button = new VoiceHUDButton(QString::fromUtf8(name), QString::fromUtf8(tip), this);
        connect(button, &QAbstractButton::clicked, this, [this, callback] {
            auto call = model_.*callback;
            if (call)
                call();
        });
        return button;
    };
    start_ = make("音声入力を開始", "音声入力を開始", &VoiceHUDModel::onStart);
    gear_ = make("書き方を選ぶ", "書き方を選ぶ", &VoiceHUDModel::onToggleMenu);
    cancel_ = make("録音を取り消す", "録音を取り消す（Esc）", &VoiceHUDModel::onCancel);
    confirm_ = make("録音を確定する", "録音を確定する", &VoiceHUDModel::onFinish);
    gear_->round = cancel_->round = confirm_->round = true;
    for (const WritingMode& mode : modes()) {
        auto* row = new VoiceHUDButton(QString::fromStdString("書き方：" + mode.label), {}, this);
        row->setCheckable(true);
        const std::string key = mode.key;
        connect(row, &QAbstractButton::clicked, this, [this, key] {
            auto select = model_.onSelectMode;
            if (select)
                select(key);
        });
        // Moving from one row straight into the next never loses the highlight.
        row->onHover = [this, key](bool entered) {
            if (entered)
                hoveredMode_ = key;
            else if (hoveredMode_ == key)
                hoveredMode_.reset();
            update();
        };
        rows_.emplace_back(key, row);
    }
}

void VoiceHUDView::setCompositing(bool compositing)
{
    if (compositing_ == compositing)
        return;
    compositing_ = compositing;
    updateOutline();
    update();
}

void VoiceHUDView::setPaintOpacity(qreal opacity)
{
    opacity = std::clamp<qreal>(opacity, 0, 1);
    if (paintOpacity_ == opacity)
        return;
    paintOpacity_ = opacity;
    update();
}

QRectF VoiceHUDView::barRect() const { return frameAt(now()).bar; }

qreal VoiceHUDView::scale() const { return frameAt(now()).scale; }

QRegion VoiceHUDView::outline() const { return outline_; }

std::optional<std::pair<qreal, qreal>> VoiceHUDView::ring() const
{
    if (!model_.attention() || model_.phase() != VoiceHUDPhase::idle)
        return std::nullopt;
    if (reduceMotion_)
        return std::make_pair(6.0, 0.9);
    const double t = platform::dispatcher().wallClock() - referenceDate;
    const double p = std::fmod(t, ringPeriod) / ringPeriod;
    return std::make_pair(3 + 6 * p, 1 - 0.85 * p);
}

bool VoiceHUDView::ringMoves() const
{
    return model_.attention() && model_.phase() == VoiceHUDPhase::idle && !reduceMotion_ && isVisible();
}

VoiceHUDView::Frame VoiceHUDView::frameAt(double now) const
{
    Frame frame;
    const double w = std::max(0.0, width_.at(now));
    const double h = std::max(0.0, height_.at(now));
    const VoiceHUDSize margins = VoiceHUDLayout::insets(model_.phase(), model_.width(), model_.height());
    frame.bar = QRectF((width() - w) / 2, height() - margins.height - h, w, h);
    const double radius = model_.phase() == VoiceHUDPhase::modeMenu ? menuRadius : model_.height() / 2;
    frame.radius = std::min({ radius, w / 2, h / 2 });
    frame.scale = scale_.at(now);
    const QPointF centre = frame.bar.center();
    frame.transform.translate(centre.x(), centre.y());
    frame.transform.scale(frame.scale, frame.scale);
    frame.transform.translate(-centre.x(), -centre.y());
    frame.fade = std::clamp(fade_.at(now), 0.0, 1.0);
    return frame;
}

void VoiceHUDView::modelChanged(VoiceHUDField field)
{
    const double t = now();
    const VoiceHUDAnimation& animation = model_.animation();
    bool levelsOnly = false;
    switch (field) {
    case VoiceHUDField::width:
        width_.retarget(model_.width(), t, animation);
        break;
    case VoiceHUDField::height:
        height_.retarget(model_.height(), t, animation);
        break;
    case VoiceHUDField::phase:
        // A phase changed inside an animation fades over the earlier one; otherwise it replaces it.
        earlierPhase_ = currentPhase_;
        currentPhase_ = model_.phase();
        if (animation.animates())
            fade_ = { 0, 1, t, animation };
        else
            fade_ = { 1, 1, t, {} };
        retargetScale(t);
        break;
    case VoiceHUDField::levels: {
        const auto& levels = model_.levels();
        levels_.resize(levels.size(), Tween { 0, 0, t, {} });
        for (std::size_t i = 0; i < levels.size(); ++i)
            levels_[i].retarget(levels[i], t, animation);
        levelsOnly = true;
        break;
    }
    case VoiceHUDField::isHovering:
        retargetScale(t);
        break;
    case VoiceHUDField::accessibilityText:
        setAccessibleName(QString::fromStdString(model_.accessibilityText()));
        return;
    case VoiceHUDField::handsFree:
        return; // not drawn
    case VoiceHUDField::message:
    case VoiceHUDField::tint:
    case VoiceHUDField::mode:
    case VoiceHUDField::attention:
        break;
    }
    const bool geometryMoves = width_.moving(t) || height_.moving(t) || scale_.moving(t) || fade_.moving(t);
    if (levelsOnly && !geometryMoves && !ringMoves()) {
        // An animated change starts where the bars are: the frames draw its way.
        if (!animation.animates())
            update(levelArea(frameAt(t)).toAlignedRect());
    } else {
        layoutButtons();
        updateOutline();
        update();
        wholeFrames_ = wholeFrames_ || geometryMoves;
    }
    scheduleFrames();
}

void VoiceHUDView::motionChanged()
{
    reduceMotion_ = platform::reduceMotion();
    updateOutline();
    update();
    scheduleFrames();
}

void VoiceHUDView::retargetScale(double now)
{
    const double target
        = model_.isHovering() && model_.phase() != VoiceHUDPhase::modeMenu ? VoiceHUDLayout::hoverScale : 1.0;
    if (scale_.to != target)
        scale_.retarget(
            target, now, reduceMotion_ ? VoiceHUDAnimation {} : VoiceHUDAnimation::easeInOut(hoverDuration));
}

QRegion VoiceHUDView::ringArea(const Frame& frame) const
{
    // Around the bar as far as the ring goes, and the bar's rounded ends inside it.
    const double reach = 9 + ringWidth;
    const QRectF outer = frame.transform.mapRect(frame.bar.adjusted(-reach, -reach, reach, reach));
    const QRectF middle = frame.transform.mapRect(frame.bar.adjusted(frame.radius, 2, -frame.radius, -2));
    return QRegion(outer.toAlignedRect()) - QRegion(middle.toRect().adjusted(1, 1, -1, -1));
}

QRectF VoiceHUDView::levelArea(const Frame& frame) const
{
    const QRectF box = waveformBox(frame.bar.width(), frame.bar.height()).translated(frame.bar.topLeft());
    return frame.transform.mapRect(box).adjusted(-2, -2, 2, 2);
}

void VoiceHUDView::layoutButtons()
{
    const VoiceHUDPhase phase = model_.phase();
    const Frame frame = frameAt(now());
    const double w = frame.bar.width(), h = frame.bar.height();
    auto place = [&](VoiceHUDButton* button, bool shown, const QRectF& local) {
        button->setVisible(shown);
        if (shown)
            button->setGeometry(frame.transform.mapRect(local.translated(frame.bar.topLeft())).toAlignedRect());
    };
    const bool idleRowShown = phase == VoiceHUDPhase::idle || phase == VoiceHUDPhase::modeMenu;
    const QRectF row = idleRow(w, h, phase == VoiceHUDPhase::modeMenu);
    place(start_, idleRowShown, startArea(row));
    place(gear_, idleRowShown, gearBox(row));
    gear_->setAccessibleName(
        phase == VoiceHUDPhase::modeMenu ? QStringLiteral("書き方のメニューを閉じる") : QStringLiteral("書き方を選ぶ"));
    const bool controlsShown = phase == VoiceHUDPhase::recording || phase == VoiceHUDPhase::awaitingConfirmation;
    place(cancel_, controlsShown, cancelCircle(w, h));
    place(confirm_, controlsShown, confirmCircle(w, h));
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        place(rows_[i].second, phase == VoiceHUDPhase::modeMenu, menuRow(w, h, i, rows_.size()));
        rows_[i].second->setChecked(rows_[i].first == model_.mode());
    }
}

void VoiceHUDView::scheduleFrames()
{
    const double t = now();
    double interval = 0;
    bool levelsMove = false;
    for (const Tween& level : levels_)
        levelsMove = levelsMove || level.moving(t);
    if (width_.moving(t) || height_.moving(t) || scale_.moving(t) || fade_.moving(t) || ringMoves())
        interval = frameInterval;
    else if (levelsMove)
        interval = levelFrameInterval;
    else if (model_.phase() == VoiceHUDPhase::processing && isVisible())
        interval = spinnerInterval;
    if (interval == frameInterval_ && (interval == 0) == (frameTimer_ == nullptr))
        return;
    if (frameTimer_)
        frameTimer_->cancel();
    frameTimer_.reset();
    frameInterval_ = interval;
    if (interval > 0)
        frameTimer_ = platform::mainQueue().scheduleRepeating(interval, [this] { tick(); });
}

void VoiceHUDView::tick()
{
    const double t = now();
    const bool geometryMoves = width_.moving(t) || height_.moving(t) || scale_.moving(t) || fade_.moving(t);
    const Frame frame = frameAt(t);
    // The frame after the last move draws the targets exactly.
    if (geometryMoves || wholeFrames_) {
        layoutButtons();
        updateOutline();
        update();
    } else if (auto ringNow = ring(); ringNow && ringMoves()) {
        if (!paintedRing_ || std::abs(ringNow->first - paintedRing_->first) >= ringDistanceStep
            || std::abs(ringNow->second - paintedRing_->second) >= ringOpacityStep) {
            paintedRing_ = ringNow;
            updateOutline();
            update(ringArea(frame));
        }
    } else if (model_.phase() == VoiceHUDPhase::recording) {
        update(levelArea(frame).toAlignedRect());
    } else if (model_.phase() == VoiceHUDPhase::processing) {
        update(frame.transform.mapRect(frame.bar).toAlignedRect());
    }
    wholeFrames_ = geometryMoves;
    scheduleFrames();
}

void VoiceHUDView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
    updateOutline();
}

void VoiceHUDView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scheduleFrames();
}

void VoiceHUDView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The pointer cannot be over a view that left the screen.
    model_.setIsHovering(false);
    scheduleFrames();
}

void VoiceHUDView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    model_.setIsHovering(true);
}

void VoiceHUDView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    model_.setIsHovering(false);
}

void VoiceHUDView::paintEvent(QPaintEvent* event)
{
    const double t = now();
    const Frame frame = frameAt(t);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(paintOpacity_);
    // The level meter repaints only its own rectangle, well inside the capsule: fill, no edges.
    const QRectF middle
        = frame.transform.mapRect(frame.bar.adjusted(frame.radius, borderWidth + 1, -frame.radius, -borderWidth - 1));
    const bool insideOnly = middle.contains(QRectF(event->rect())) && frame.fade >= 1;
    painter.setTransform(frame.transform);
    paintBar(painter, frame, t, insideOnly);
}

void VoiceHUDView::updateOutline()
{
    // Only a window without a compositor is cut to the outline.
    if (compositing_)
        return;
    const Frame frame = frameAt(now());
    auto region = [&](const QRectF& rect, qreal radius) {
        return QRegion(frame.transform.map(roundedPath(rect, radius)).toFillPolygon().toPolygon());
    };
    QRegion outline = region(frame.bar, frame.radius);
    if (auto ringNow = ring()) {
        const double inner = ringNow->first - ringWidth / 2, outer = ringNow->first + ringWidth / 2;
        outline += region(frame.bar.adjusted(-outer, -outer, outer, outer), frame.radius + outer)
            - region(frame.bar.adjusted(-inner, -inner, inner, inner), frame.radius + inner);
    }
    if (outline == outline_)
        return;
    outline_ = outline;
    if (onOutlineChanged)
        onOutlineChanged();
}

void VoiceHUDView::paintBar(QPainter& painter, const Frame& frame, double now, bool insideOnly)
{
    const bool dark = isDark(model_.phase());
    QPainterPath capsule;
    if (insideOnly) {
        capsule.addRect(frame.bar);
    } else {
        capsule = roundedPath(frame.bar, frame.radius);
        if (compositing_)
            paintShadow(painter, frame.bar, frame.radius);
        paintRing(painter, frame.bar, frame.radius, now);
    }

    // The capsule: dark grey, frosted glass, or the plain white of a demonstration.
    if (dark) {
        painter.fillPath(capsule, QColor::fromRgbF(0.07f, 0.07f, 0.07f, compositing_ ? 0.94f : 1.0f));
    } else if (model_.demo) {
        painter.fillPath(capsule, white(compositing_ ? 0.96 : 1));
    } else {
        // The glass stand-in: a near-white fill, with white laid over it.
        painter.fillPath(capsule, QColor(242, 242, 245, compositing_ ? 235 : 255));
        painter.fillPath(capsule, white(0.72));
    }

    painter.save();
    if (insideOnly) {
        paintContent(painter, currentPhase_, frame.bar, now);
        painter.restore();
        return;
    }
    painter.setClipPath(capsule, Qt::IntersectClip);
    const qreal opacity = painter.opacity();
    if (frame.fade < 1 && earlierPhase_ != currentPhase_) {
        painter.setOpacity(opacity * (1 - frame.fade));
        paintContent(painter, earlierPhase_, frame.bar, now);
    }
    painter.setOpacity(opacity * frame.fade);
    paintContent(painter, currentPhase_, frame.bar, now);
    painter.setOpacity(opacity);

    // The border, stroked along the inside of the edge.
    const QRectF inner = frame.bar.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    QLinearGradient gradient;
    if (dark) {
        gradient = QLinearGradient(frame.bar.topLeft(), frame.bar.bottomLeft());
        gradient.setColorAt(0, white(0.16));
        gradient.setColorAt(1, white(0.08));
    } else {
        gradient = QLinearGradient(frame.bar.topLeft(), frame.bar.bottomRight());
        gradient.setColorAt(0, white(0.95));
        gradient.setColorAt(0.5, white(0.5));
        gradient.setColorAt(1, black(0.08));
    }
    painter.setPen(QPen(QBrush(gradient), borderWidth));
    painter.setBrush(Qt::NoBrush);
    const qreal innerRadius = std::max<qreal>(0, frame.radius - borderWidth / 2);
    painter.drawRoundedRect(inner, innerRadius, innerRadius);
    painter.restore();
}

void VoiceHUDView::paintShadow(QPainter& painter, const QRectF& bar, double radius)
{
    const bool dark = isDark(model_.phase());
    // Made again only when the bar's shape changes: while recording, only the levels move.
    const qreal ratio = devicePixelRatioF();
    ShadowKey key { bar.size(), radius, dark, ratio };
    if (!(key == shadowKey_)) {
        shadowKey_ = key;
        shadow_ = ui::makeShadow(
            roundedPath(QRectF(QPointF(0, 0), bar.size()), radius), black(dark ? 0.22 : 0.12), 9, ratio);
    }
    painter.drawImage(bar.topLeft() + shadow_.origin + QPointF(0, 4), shadow_.image);
}

void VoiceHUDView::paintRing(QPainter& painter, const QRectF& bar, double radius, double)
{
    auto ringNow = ring();
    if (!ringNow)
        return;
    const auto [distance, opacity] = *ringNow;
    const QRectF ringRect = bar.adjusted(-distance, -distance, distance, distance);
    QColor colour = confirmBlue;
    colour.setAlphaF(static_cast<float>(compositing_ ? opacity : 1.0));
    painter.setPen(QPen(colour, ringWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ringRect, radius + distance, radius + distance);
}

void VoiceHUDView::paintContent(QPainter& painter, VoiceHUDPhase phase, const QRectF& bar, double now)
{
    painter.save();
    painter.translate(bar.topLeft());
    const QRectF local(QPointF(0, 0), bar.size());
    switch (phase) {
    case VoiceHUDPhase::idle:
        paintIdleRow(painter, idleRow(local.width(), local.height(), false), false);
        break;
    case VoiceHUDPhase::modeMenu:
        paintMenu(painter, local);
        break;
    case VoiceHUDPhase::recording:
    case VoiceHUDPhase::awaitingConfirmation:
        paintControls(painter, local, phase, now);
        break;
    case VoiceHUDPhase::processing:
        paintSpinner(painter, local, now);
        break;
    case VoiceHUDPhase::done:
        drawSymbol(painter, "checkmark", 17, SymbolWeight::bold, toQColor(model_.tint()), local);
        break;
    case VoiceHUDPhase::success:
    case VoiceHUDPhase::warning:
    case VoiceHUDPhase::error:
    case VoiceHUDPhase::message:
        paintTextRow(painter, local, phase);
        break;
    }
    painter.restore();
}

void VoiceHUDView::paintIdleRow(QPainter& painter, const QRectF& row, bool menuOpen)
{
    const QRectF area = startArea(row);
    const QRectF strip(area.center().x() - 10, area.center().y() - 1.75, 20, 3.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(0.85));
    painter.drawRoundedRect(strip, 1.75, 1.75);
    drawSymbol(painter, "gearshape.fill", 10, SymbolWeight::semibold, white(menuOpen ? 0.95 : 0.6), gearBox(row));
}

void VoiceHUDView::paintMenu(QPainter& painter, const QRectF& bar)
{
    const double w = bar.width(), h = bar.height();
    const std::size_t count = rows_.size();
    const QRectF firstRow = menuRow(w, h, 0, count);
    const QRectF header(menuSideInset + headerInset, firstRow.top() - headerHeight,
        w - 2 * (menuSideInset + headerInset), headerHeight);
    painter.setFont(ui::systemFont(10, QFont::DemiBold));
    painter.setPen(white(0.5));
    painter.drawText(header, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("書き方"));

    const QFont labelFont = ui::systemFont(13, QFont::Medium); // 12.5 points, to the whole pixel
    for (std::size_t i = 0; i < count; ++i) {
        const QRectF row = menuRow(w, h, i, count);
        const std::string& key = rows_[i].first;
        if (hoveredMode_ == key) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(white(0.13));
            painter.drawRoundedRect(row, 8, 8);
        }
        const QRectF check(row.left() + menuRowInset, row.top(), checkColumn, row.height());
        if (key == model_.mode())
            drawSymbol(painter, "checkmark", 10, SymbolWeight::bold, white(0.92), check);
        const QRectF label(check.right() + checkSpacing, row.top(),
            row.right() - menuRowInset - check.right() - checkSpacing, row.height());
        const std::string* text = modeLabel(key);
        painter.setFont(labelFont);
        painter.setPen(white(0.92));
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, text ? QString::fromStdString(*text) : QString());
    }
    const QRectF divider(
        menuSideInset + dividerInset, h - idleRowHeight - 1, w - 2 * (menuSideInset + dividerInset), 1);
    painter.fillRect(divider, white(0.1));
    paintIdleRow(painter, idleRow(w, h, true), true);
}

void VoiceHUDView::paintControls(QPainter& painter, const QRectF& bar, VoiceHUDPhase phase, double now)
{
    const double w = bar.width(), h = bar.height();
    const QRectF cancel = cancelCircle(w, h);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(cancel);
    drawSymbol(painter, "xmark", 10, SymbolWeight::semibold, Qt::white, cancel);
    const QRectF confirm = confirmCircle(w, h);
    painter.setPen(Qt::NoPen);
    painter.setBrush(confirmBlue);
    painter.drawEllipse(confirm);
    drawSymbol(painter, "arrow.up", 15, SymbolWeight::semibold, Qt::black, confirm);

    if (phase == VoiceHUDPhase::recording) {
        const QRectF box = waveformBox(w, h);
        const double count = static_cast<double>(levels_.size());
        const double total = count * levelBarWidth + std::max(0.0, count - 1) * levelSpacing;
        double x = box.center().x() - total / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(black(0.84));
        for (const Tween& level : levels_) {
            const double height = 25 * std::clamp(level.at(now), 0.0, 1.0) + 3;
            painter.drawRoundedRect(
                QRectF(x, box.center().y() - height / 2, levelBarWidth, height), levelBarWidth / 2, levelBarWidth / 2);
            x += levelBarWidth + levelSpacing;
        }
        return;
    }
    const double side = controlsInset + controlSide + controlGap;
    const double available = std::max(0.0, w - 2 * side);
    const VoiceHUDTextBlock& text = messageBlock(available);
    painter.setPen(black(0.82));
    text.draw(painter, QPointF(side + (available - text.size().width()) / 2, (h - text.size().height()) / 2));
}

void VoiceHUDView::paintTextRow(QPainter& painter, const QRectF& bar, VoiceHUDPhase phase)
{
    const double w = bar.width(), h = bar.height();
    const char* symbol = phase == VoiceHUDPhase::success ? "checkmark.circle.fill"
        : phase == VoiceHUDPhase::warning                ? "exclamationmark.circle.fill"
        : phase == VoiceHUDPhase::error                  ? "exclamationmark.triangle.fill"
                                                         : "mic.fill";
    const double available = std::max(0.0, w - 2 * textRowInset - symbolColumn - symbolSpacing);
    const VoiceHUDTextBlock& text = messageBlock(available);
    const double textWidth = text.size().width();
    const double rowWidth = symbolColumn + (textWidth > 0 ? symbolSpacing + textWidth : 0);
    const double left = std::max(textRowInset, (w - rowWidth) / 2);
    drawSymbol(painter, symbol, 17, SymbolWeight::medium, toQColor(model_.tint()), QRectF(left, 0, symbolColumn, h));
    painter.setPen(black(0.82));
    text.draw(painter, QPointF(left + symbolColumn + symbolSpacing, (h - text.size().height()) / 2));
}

const VoiceHUDTextBlock& VoiceHUDView::messageBlock(double width)
{
    if (!messageBlock_ || messageBlockText_ != model_.message() || messageBlockWidth_ != width) {
        messageBlock_ = std::make_unique<VoiceHUDTextBlock>(
            QString::fromStdString(model_.message()), voiceHUDMessageFont(), width, textLineSpacing);
        messageBlockText_ = model_.message();
        messageBlockWidth_ = width;
    }
    return *messageBlock_;
}

void VoiceHUDView::paintSpinner(QPainter& painter, const QRectF& bar, double now)
{
    constexpr int spokes = 8;
    const QPointF centre = bar.center();
    const int head = static_cast<int>(std::fmod(now / spinnerInterval, spokes));
    for (int i = 0; i < spokes; ++i) {
        const int behind = (head - i + spokes) % spokes;
        painter.setPen(QPen(black(1.0 - 0.8 * behind / spokes), 1.8, Qt::SolidLine, Qt::RoundCap));
        const double angle = 2 * std::numbers::pi * i / spokes;
        const QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(centre + direction * 4.5, centre + direction * 8);
    }
}

} // namespace veskaro
