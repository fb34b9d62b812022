#include "onboarding/GlobeKeyStage.h"

#include "onboarding/DemoClock.h"
#include "onboarding/GrantedMark.h"
#include "onboarding/SettingsImitation.h"
#include "onboarding/StageClock.h"
#include "settings/VoiceSettingsTheme.h"
#include "ui/Symbols.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace veskaro {

const std::array<QString, 4> GlobeKeyStage::options { QStringLiteral("入力ソースを変更"),
    QStringLiteral("絵文字と記号を表示"), QStringLiteral("音声入力を開始"), QStringLiteral("何もしない") };

namespace {

const QString nothing = QStringLiteral("何もしない");
const QString emoji = QStringLiteral("絵文字と記号を表示");
constexpr QSizeF menuSize { 160, 4 * 22 + 8 };

const SettingsImitation imitation { { 420, 260 }, 128, 12, 10, 7,
    { QStringLiteral("一般"), QStringLiteral("プライバシーとセキュリティ"), QStringLiteral("キーボード"),
        QStringLiteral("トラックパッド") },
    QStringLiteral("キーボード") };

void sliderRow(QPainter& painter, const QRectF& row, const QString& label)
{
    painter.setFont(stageFont(10.5));
    painter.setPen(VoiceSettingsTheme::ink());
    painter.drawText(row.adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
    const QRectF track(row.right() - 10 - 90, row.center().y() - 2, 90, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(0.85));
    painter.drawRoundedRect(track, 2, 2);
    const QPointF knob(track.center().x() + 18, track.center().y());
    fillCircle(painter, knob, 13, black(0.12));
    fillCircle(painter, knob, 12, Qt::white);
}

void paintPage(QPainter& painter, const QRectF& pane, const QString& value)
{
    const QRectF content = pane.adjusted(16, 16, -16, -16);
    painter.setFont(stageFont(13, QFont::DemiBold));
    painter.setPen(VoiceSettingsTheme::ink());
    painter.drawText(QRectF(content.left(), content.top(), content.width(), 19), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("キーボード"));
    const QRectF list(content.left(), content.top() + 19 + 14, content.width(), 34 + 1 + 34 + 1 + 40);
    paintSettingsList(painter, list);
    sliderRow(painter, QRectF(list.left(), list.top(), list.width(), 34), QStringLiteral("キーのリピート速度"));
    paintSettingsDivider(painter, list.left() + 10, list.right() - 10, list.top() + 34);
    sliderRow(
        painter, QRectF(list.left(), list.top() + 35, list.width(), 34), QStringLiteral("リピート入力認識までの時間"));
    paintSettingsDivider(painter, list.left() + 10, list.right() - 10, list.top() + 69);

    const QRectF globe(list.left(), list.top() + 70, list.width(), 40);
    painter.save();
    painter.setClipPath(roundedRect(list, 8));
    QColor tint = SettingsImitation::selectionBlue;
    tint.setAlphaF(0.06f);
    painter.fillRect(globe, tint);
    painter.restore();
    painter.setFont(stageFont(11, QFont::DemiBold));
    painter.setPen(VoiceSettingsTheme::ink());
    painter.drawText(globe.adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("🌐キーを押して"));

    const QRectF popup(globe.right() - 10 - 150, globe.center().y() - 11, 150, 22);
    painter.fillPath(roundedRect(popup, 5), Qt::white);
    painter.setPen(QPen(black(0.15), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRect(popup.adjusted(0.5, 0.5, -0.5, -0.5), 4.5));
    painter.setFont(ui::symbolFont(10));
    painter.setPen(VoiceSettingsTheme::ink());
    const QRectF chevron(popup.right() - 8 - 10, popup.top(), 10, popup.height());
    painter.drawText(chevron, Qt::AlignCenter, ui::symbolGlyph("chevron.up.chevron.down"));
    painter.setFont(stageFont(10.5));
    painter.drawText(QRectF(popup.left() + 8, popup.top(), chevron.left() - 6 - popup.left() - 8, popup.height()),
        Qt::AlignRight | Qt::AlignVCenter, value);
}

void paintMenu(QPainter& painter, bool hoverLast)
{
    const QRectF face(QPointF(0, 0), menuSize);
    painter.fillPath(roundedRect(face, 7), white(0.97));
    painter.setPen(QPen(black(0.12), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), 6.5));
    double y = 4;
    for (const QString& choice : GlobeKeyStage::options) {
        const QRectF entry(4, y, menuSize.width() - 8, 22);
        const bool hovered = hoverLast && choice == nothing;
        if (hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(SettingsImitation::selectionBlue);
            painter.drawPath(roundedRect(entry, 4));
        }
        const QColor text = hovered ? QColor(Qt::white) : black(0.85);
        if (choice == emoji) {
            painter.setFont(ui::symbolFont(9));
            painter.setPen(text);
            painter.drawText(QRectF(entry.left() + 6, entry.top(), 10, entry.height()), Qt::AlignCenter,
                ui::symbolGlyph("checkmark"));
        }
        painter.setFont(stageFont(10.5));
        painter.setPen(text);
        painter.drawText(entry.adjusted(6 + 10 + 6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, choice);
        y += 22;
    }
}

} // namespace

GlobeKeyStage::GlobeKeyStage(bool ready, QWidget* parent)
    : QWidget(parent)
    , ready_(ready)
{
    if (ready) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new GrantedMark(QStringLiteral("fn キーで話せます"), this), 0, Qt::AlignCenter);
        return;
    }
    setFixedSize(canvasSize);
    clock_ = new StageClock(this, false, [this] { update(advance(true)); });
}

GlobeKeyStage::Picture GlobeKeyStage::pictureAt(double t)
{
    const double p1 = smoothClamped(t - 0.8);
    const double p2 = smoothClamped((t - 2.2) / 0.8);
    const bool chosen = t >= 3.15 && t < 5.6;
    return {
        .pointer = { 300 + 80 * p1, 330 - 154 * p1 + 91 * p2 },
        .pointerPressed = (t >= 1.8 && t < 2.05) || (t >= 3.0 && t < 3.25),
        .menuOpen = t >= 2.0 && t < 3.15,
        .hoverLast = t >= 2.75,
        .value = chosen ? nothing : emoji,
    };
}

GlobeKeyStage::Picture GlobeKeyStage::pictureNow(
    std::optional<double> frozen, bool reduceMotion, double secondsSinceReferenceDate)
{
    if (frozen)
        return pictureAt(std::fmod(*frozen, loop));
    if (reduceMotion) {
        Picture still = pictureAt(1.8);
        still.pointerPressed = false;
        still.menuOpen = false;
        still.value = emoji;
        return still;
    }
    return pictureAt(std::fmod(secondsSinceReferenceDate, loop));
}

const QPixmap& GlobeKeyStage::windowShowing(const QString& value)
{
    QPixmap& image = windows_[value];
    const double ratio = devicePixelRatioF();
    if (image.isNull() || image.devicePixelRatio() != ratio) {
        image = QPixmap((QSizeF(canvasSize) * ratio).toSize());
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter page(&image);
        imitation.paint(page, window, [&value](QPainter& p, const QRectF& pane) { paintPage(p, pane, value); });
    }
    return image;
}

const QPixmap& GlobeKeyStage::menu(bool hoverLast)
{
    QPixmap& image = menus_[hoverLast ? 1 : 0];
    const double ratio = devicePixelRatioF();
    if (image.isNull() || image.devicePixelRatio() != ratio) {
        image = QPixmap((QSizeF(menuSize.width() + 40, menuSize.height() + 45) * ratio).toSize());
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(20, 20);
        StageShadow(black(0.18), 10, QPointF(0, 5)).drawRounded(painter, QRectF(QPointF(0, 0), menuSize), 7);
        paintMenu(painter, hoverLast);
    }
    return image;
}

QRegion GlobeKeyStage::advance(bool animated)
{
    const Picture now = pictureNow(DemoClock::frozen, StageTime::reduceMotion(), StageTime::sinceReferenceDate());
    QRegion dirty = pointer_.place(now.pointer, now.pointerPressed, animated);
    if (!shown_ || now.value != shown_->value)
        dirty += rect();
    if (!shown_ || now.menuOpen != shown_->menuOpen || (now.menuOpen && now.hoverLast != shown_->hoverLast))
        dirty += QRectF(menuOrigin - QPointF(20, 20), menuSize + QSizeF(40, 45)).toAlignedRect();
    shown_ = now;
    return dirty;
}

void GlobeKeyStage::paintEvent(QPaintEvent*)
{
    if (ready_)
        return;
    if (!shown_)
        advance(false);
    const Picture& now = *shown_;
    QPainter painter(this);
    painter.drawPixmap(0, 0, windowShowing(now.value));
    if (now.menuOpen)
        painter.drawPixmap(menuOrigin - QPointF(20, 20), menu(now.hoverLast));
    pointer_.paint(painter);
}

} // namespace veskaro
