#include "onboarding/AccessibilityStage.h"

#include "onboarding/DemoClock.h"
#include "onboarding/GrantedMark.h"
#include "onboarding/SettingsImitation.h"
#include "onboarding/StageClock.h"
#include "settings/VoiceSettingsMark.h"
#include "settings/VoiceSettingsTheme.h"
#include "ui/Symbols.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace veskaro {

namespace {

constexpr double rowHeight = 34;
constexpr double switchSeconds = 0.18;

const SettingsImitation imitation { { 420, 280 }, 140, 10, 9.5, 6,
    { QStringLiteral("一般"), QStringLiteral("アクセシビリティ"), QStringLiteral("プライバシーとセキュリティ"),
        QStringLiteral("キーボード") },
    QStringLiteral("プライバシーとセキュリティ") };

enum class Icon { circle, application, roundedSquare };

struct Row {
    QString name;
    Icon icon;
    bool ours;
    bool on; // for the two sample rows
};

const Row rows[] = {
    { QStringLiteral("ChatGPT"), Icon::circle, false, true },
    { QStringLiteral("VESKARO Voice"), Icon::application, true, false },
    { QStringLiteral("Zoom"), Icon::roundedSquare, false, false },
};

// A switch of the list; `on` from 0 (off) to 1 (on) while it slides.
void paintSwitch(QPainter& painter, QPointF centre, double on)
{
    const QRectF track(centre.x() - 15, centre.y() - 8.5, 30, 17);
    const QColor off = white(0.86);
    const QColor blue = SettingsImitation::selectionBlue;
    auto channel = [on](float a, float b) { return float(a + (b - a) * on); };
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(
        channel(off.redF(), blue.redF()), channel(off.greenF(), blue.greenF()), channel(off.blueF(), blue.blueF())));
    painter.drawRoundedRect(track, 8.5, 8.5);
    const QPointF knob(centre.x() - 6.5 + 13 * on, centre.y());
    fillCircle(painter, knob, 15, black(0.12));
    fillCircle(painter, knob, 14, Qt::white);
}

// The list row's parts; the switch of our row is left to the caller, who animates it.
void paintRow(QPainter& painter, const QRectF& area, const Row& row)
{
    if (row.ours)
        painter.fillRect(area, [] {
            QColor tint = SettingsImitation::selectionBlue;
            tint.setAlphaF(0.06f);
            return tint;
        }());
    const QRectF icon(area.left() + 10, area.center().y() - 9, 18, 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(0.85));
    switch (row.icon) {
    case Icon::circle:
        painter.drawEllipse(icon);
        break;
    case Icon::application:
        VoiceSettingsMark::icon().paint(&painter, icon.toRect());
        break;
    case Icon::roundedSquare:
        painter.drawRoundedRect(icon, 4, 4);
        break;
    }
    painter.setFont(stageFont(11, row.ours ? QFont::DemiBold : QFont::Normal));
    painter.setPen(VoiceSettingsTheme::ink());
    painter.drawText(QRectF(icon.right() + 8, area.top(), area.width() - 90, area.height()),
        Qt::AlignLeft | Qt::AlignVCenter, row.name);
    if (!row.ours)
        paintSwitch(painter, QPointF(area.right() - 10 - 15, area.center().y()), row.on ? 1 : 0);
}

// Where our row's switch stands, and the content of the settings page without it.
QPointF paintPage(QPainter& painter, const QRectF& pane)
{
    const QRectF content = pane.adjusted(14, 14, -14, -14);
    double y = content.top();
    painter.setPen(black(0.4));
    painter.setFont(ui::symbolFont(12));
    painter.drawText(QRectF(content.left(), y, 12, 19), Qt::AlignCenter, ui::symbolGlyph("chevron.left"));
    painter.setPen(VoiceSettingsTheme::ink());
    painter.setFont(stageFont(13, QFont::DemiBold));
    painter.drawText(QRectF(content.left() + 12 + 6, y, content.width(), 19), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("アクセシビリティ"));
    y += 19 + 10;
    painter.setPen(black(0.5));
    painter.setFont(stageFont(9.5));
    painter.drawText(QRectF(content.left(), y, content.width(), 14), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("下のアプリケーションにコンピュータの制御を許可。"));
    y += 14 + 10;
    const QRectF list(content.left(), y, content.width(), 3 * rowHeight + 2);
    paintSettingsList(painter, list);
    QPointF ourSwitch;
    double rowTop = list.top();
    for (const Row& row : rows) {
        const QRectF area(list.left(), rowTop, list.width(), rowHeight);
        paintRow(painter, area, row);
        if (row.ours)
            ourSwitch = QPointF(area.right() - 10 - 15, area.center().y());
        rowTop += rowHeight;
        if (&row != &rows[2])
            paintSettingsDivider(painter, list.left() + 10, list.right() - 10, rowTop++);
    }
    y = list.bottom() + 10;
    painter.setPen(black(0.5));
    painter.setFont(stageFont(12));
    painter.drawText(QPointF(content.left() + 4, y + 13), QStringLiteral("＋"));
    painter.drawText(QPointF(content.left() + 4 + 12 + 14, y + 13), QStringLiteral("−"));
    return ourSwitch;
}

} // namespace

AccessibilityStage::AccessibilityStage(bool trusted, QWidget* parent)
    : QWidget(parent)
    , trusted_(trusted)
    , switch_(0, switchSeconds, QEasingCurve::InOutQuad)
{
    if (trusted) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new GrantedMark(QStringLiteral("カーソルの場所に入力できます"), this), 0, Qt::AlignCenter);
        return;
    }
    setFixedSize(canvasSize);
    clock_ = new StageClock(this, false, [this] { update(advance(true)); });
}

AccessibilityStage::Picture AccessibilityStage::pictureAt(double t)
{
    const double p = smoothClamped((t - 0.8) / 1.2);
    return { { 300 + 111 * p, 330 - 176 * p }, t >= 2.0 && t < 2.25, t >= 2.15 && t < 5.4 };
}

AccessibilityStage::Picture AccessibilityStage::pictureNow(
    std::optional<double> frozen, bool reduceMotion, double secondsSinceReferenceDate)
{
    if (frozen)
        return pictureAt(std::fmod(*frozen, loop));
    if (reduceMotion) {
        Picture still = pictureAt(1.8);
        still.on = false;
        still.pointerPressed = false;
        return still;
    }
    return pictureAt(std::fmod(secondsSinceReferenceDate, loop));
}

QRegion AccessibilityStage::advance(bool animated)
{
    const Picture now = pictureNow(DemoClock::frozen, StageTime::reduceMotion(), StageTime::sinceReferenceDate());
    QRegion dirty = pointer_.place(now.pointer, now.pointerPressed, animated);
    if (!shown_ || now.on != shown_->on || switch_.moving())
        dirty += window_.isNull() ? rect() : QRectF(switchCentre_ - QPointF(18, 11), QSizeF(36, 22)).toAlignedRect();
    switch_.retarget(now.on ? 1 : 0, animated);
    shown_ = now;
    return dirty;
}

void AccessibilityStage::paintEvent(QPaintEvent*)
{
    if (trusted_)
        return;
    if (!shown_)
        advance(false);

    QPainter painter(this);
    const double ratio = devicePixelRatioF();
    if (window_.isNull() || window_.devicePixelRatio() != ratio) {
        window_ = QPixmap((QSizeF(canvasSize) * ratio).toSize());
        window_.setDevicePixelRatio(ratio);
        window_.fill(Qt::transparent);
        QPainter page(&window_);
        imitation.paint(page, window, [this](QPainter& p, const QRectF& pane) { switchCentre_ = paintPage(p, pane); });
    }
    painter.drawPixmap(0, 0, window_);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSwitch(painter, switchCentre_, switch_.value());
    pointer_.paint(painter);
}

} // namespace veskaro
