#include "onboarding/MicrophoneStage.h"

#include "onboarding/DemoClock.h"
#include "onboarding/GrantedMark.h"
#include "onboarding/StageClock.h"
#include "settings/VoiceSettingsMark.h"
#include "settings/VoiceSettingsTheme.h"
#include "ui/Colors.h"
#include "ui/Symbols.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace veskaro {

namespace {

constexpr QSizeF alertSize { 270, 214 };
const QColor allowBlue = srgb(0.2, 0.48, 0.98);

// The imitation request as the system draws it, its top left at the origin.
void paintAlert(QPainter& painter, bool highlight)
{
    const QRectF face(QPointF(0, 0), alertSize);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedRect(face, 16), white(0.985));
    painter.setPen(QPen(black(0.08), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), 15.5));

    const QRectF column = face.adjusted(20, 20, -20, -20);
    double y = column.top();
    VoiceSettingsMark::icon().paint(&painter, QRectF(column.center().x() - 26, y, 52, 52).toRect());
    y += 52 + 12;
    painter.setPen(VoiceSettingsTheme::ink());
    painter.setFont(stageFont(13, QFont::DemiBold));
    const QString title = QStringLiteral("“VESKARO Voice”がマイクへの\nアクセスを求めています。");
    const QRectF titleBox
        = painter.boundingRect(QRectF(column.left(), y, column.width(), 100), Qt::AlignHCenter, title);
    painter.drawText(QRectF(column.left(), y, column.width(), titleBox.height()), Qt::AlignHCenter, title);
    y += titleBox.height() + 12;
    painter.setPen(black(0.6));
    painter.setFont(stageFont(11));
    const QString body = QStringLiteral("話した声を文章にするために使います。");
    const QRectF bodyBox = painter.boundingRect(
        QRectF(column.left(), y, column.width(), 100), Qt::AlignHCenter | Qt::TextWordWrap, body);
    painter.drawText(
        QRectF(column.left(), y, column.width(), bodyBox.height()), Qt::AlignHCenter | Qt::TextWordWrap, body);
    y += bodyBox.height() + 12 + 4;

    const double buttonWidth = (column.width() - 10) / 2;
    const QRectF deny(column.left(), y, buttonWidth, 28);
    const QRectF allow(deny.right() + 10, y, buttonWidth, 28);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(0.9));
    painter.drawPath(roundedRect(deny, 7));
    QColor allowFace = allowBlue;
    allowFace.setAlphaF(highlight ? 0.82f : 1.0f);
    painter.setBrush(allowFace);
    painter.drawPath(roundedRect(allow, 7));
    painter.setFont(stageFont(12, QFont::Medium));
    painter.setPen(VoiceSettingsTheme::ink());
    painter.drawText(deny, Qt::AlignCenter, QStringLiteral("許可しない"));
    painter.setPen(Qt::white);
    painter.drawText(allow, Qt::AlignCenter, QStringLiteral("許可"));
}

} // namespace

MicrophoneStage::MicrophoneStage(bool granted, QWidget* parent)
    : QWidget(parent)
    , granted_(granted)
{
    if (granted) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new GrantedMark(QStringLiteral("マイクを使えます"), this), 0, Qt::AlignCenter);
        return;
    }
    setFixedSize(canvasSize);
    setAccessibleName({});
    clock_ = new StageClock(this, false, [this] { update(advance(true)); });
}

double MicrophoneStage::loopTime(std::optional<double> frozen, bool reduceMotion, double secondsSinceReferenceDate)
{
    if (frozen)
        return std::fmod(*frozen, loop);
    if (reduceMotion)
        return 1.5;
    return std::fmod(secondsSinceReferenceDate, loop);
}

MicrophoneStage::Picture MicrophoneStage::pictureAt(double t)
{
    const double fadeIn = clamp01((t - 0.1) / 0.4);
    const double fadeOut = t < 2.2 ? 1 : t < 2.6 ? 1 - (t - 2.2) / 0.4 : 0;
    const double p = smoothClamped((t - 0.7) / 1.1);
    return {
        .alertScale = 0.96 + 0.04 * fadeIn,
        .alertOpacity = fadeIn * fadeOut,
        .allowHighlighted = t >= 1.6 && t < 2.2,
        .pointer = { 380 - 68 * p, 330 - 81 * p },
        .pointerPressed = t >= 1.8 && t < 2.05,
        .pointerOpacity = fadeOut,
        .successShown = t >= 2.4 && t < 4.6,
    };
}

MicrophoneStage::Picture MicrophoneStage::picture() const
{
    return pictureAt(loopTime(DemoClock::frozen, StageTime::reduceMotion(), StageTime::sinceReferenceDate()));
}

const QPixmap& MicrophoneStage::alert(bool highlight)
{
    QPixmap& image = alerts_[highlight ? 1 : 0];
    const double ratio = devicePixelRatioF();
    if (image.isNull() || image.devicePixelRatio() != ratio) {
        // Room for the shadow around the face.
        image = QPixmap((QSizeF(alertSize.width() + 80, alertSize.height() + 100) * ratio).toSize());
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(40, 40);
        StageShadow(black(0.16), 22, QPointF(0, 10)).drawRounded(painter, QRectF(QPointF(0, 0), alertSize), 16);
        paintAlert(painter, highlight);
    }
    return image;
}

QRegion MicrophoneStage::advance(bool animated)
{
    const Picture now = picture();
    const QPointF centre(canvasSize.width() / 2.0, canvasSize.height() / 2.0);
    QRegion dirty = pointer_.place(now.pointer, now.pointerPressed, animated);
    if (!shown_ || now.pointerOpacity != shown_->pointerOpacity)
        dirty += DemoPointerView::bounds(now.pointer);
    if (!shown_ || now.alertOpacity != shown_->alertOpacity || now.alertScale != shown_->alertScale
        || now.allowHighlighted != shown_->allowHighlighted)
        dirty += QRectF(
            centre - QPointF(alertSize.width() / 2 + 40, alertSize.height() / 2 + 40), alertSize + QSizeF(80, 100))
                     .toAlignedRect();
    if (!shown_ || now.successShown != shown_->successShown)
        dirty += QRectF(centre - QPointF(40, 40), QSizeF(80, 80)).toAlignedRect();
    shown_ = now;
    return dirty;
}

void MicrophoneStage::paintEvent(QPaintEvent*)
{
    if (granted_)
        return;
    if (!shown_)
        advance(false);
    const Picture& now = *shown_;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre(canvasSize.width() / 2.0, canvasSize.height() / 2.0);
    if (now.alertOpacity > 0) {
        painter.save();
        painter.setOpacity(now.alertOpacity);
        painter.translate(centre);
        painter.scale(now.alertScale, now.alertScale);
        painter.drawPixmap(
            QPointF(-alertSize.width() / 2 - 40, -alertSize.height() / 2 - 40), alert(now.allowHighlighted));
        painter.restore();
    }
    if (now.successShown) {
        painter.setFont(ui::symbolFont(44));
        painter.setPen(ui::successColor());
        painter.drawText(QRectF(centre - QPointF(40, 40), QSizeF(80, 80)), Qt::AlignCenter,
            ui::symbolGlyph("checkmark.circle.fill"));
    }
    if (now.pointerOpacity > 0) {
        painter.setOpacity(now.pointerOpacity);
        pointer_.paint(painter);
    }
}

} // namespace veskaro
