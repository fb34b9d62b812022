#include "onboarding/DemoCanvas.h"

#include "bar/VoiceHUDView.h"
#include "ui/Accessibility.h"

#include <QPainter>

#include <cmath>

namespace veskaro {

namespace {

// The layer above the bar: paints through its owner's callback and lets every click through.
class Overlay final : public QWidget {
public:
    Overlay(std::function<void(QPainter&)>& paint, QWidget* parent)
        : QWidget(parent)
        , paint_(paint)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        ui::markDecorative(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!paint_)
            return;
        QPainter painter(this);
        paint_(painter);
    }

private:
    std::function<void(QPainter&)>& paint_;
};

} // namespace

DemoCanvas::DemoCanvas(DemoPlayer& player, QSize size, QRectF barFrame, QWidget* parent)
    : QWidget(parent)
    , size_(size)
{
    setFixedSize(size);
    bar_ = new VoiceHUDView(player.hud(), this);
    bar_->setGeometry(barFrame.toRect());
    // An imitation: the bar shows what the demonstration does and answers no click.
    bar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    over_ = new Overlay(paintOver, this);
    over_->setGeometry(rect());
    over_->raise();
}

void DemoCanvas::refresh() { refresh(QRegion(rect())); }

void DemoCanvas::refresh(const QRegion& region)
{
    // The layer above the bar lets the canvas show through: drawing it again draws both.
    if (!region.isEmpty())
        over_->update(region);
}

void DemoCanvas::paintEvent(QPaintEvent*)
{
    if (!paintUnder)
        return;
    QPainter painter(this);
    paintUnder(painter);
}

DemoPlayerView::DemoPlayerView(DemoScenario scenario, QWidget* parent)
    : QWidget(parent)
    , player_(scenario)
{
}

DemoPlayerView::~DemoPlayerView()
{
    player_.onChange = nullptr;
    // The bar views draw the player's model: they go before it.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void DemoPlayerView::followPlayer()
{
    follow(false);
    player_.onChange = [this] { follow(true); };
}

void DemoPlayerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    player_.start();
}

void DemoPlayerView::hideEvent(QHideEvent* event)
{
    player_.stop();
    QWidget::hideEvent(event);
}

StageCaption::StageCaption(double height, bool sample, QWidget* parent)
    : QLabel(parent)
    , height_(height)
    , sample_(sample)
    , fade_(1, fadeSeconds, QEasingCurve::InOutQuad)
{
    setTextFormat(Qt::PlainText);
    setFont(stageFont(14, QFont::Medium));
    setAlignment(Qt::AlignCenter);
}

void StageCaption::setCaption(const QString& caption, bool animated)
{
    if (caption == caption_ && !text().isNull()) {
        if (paintedFade_ < 1)
            update();
        return;
    }
    previous_ = caption_;
    caption_ = caption;
    setText(caption);
    if (sample_)
        setAccessibleName(QStringLiteral("見本：") + caption);
    fade_.retarget(0, false);
    fade_.retarget(1, animated);
    updateGeometry();
    update();
}

QSize StageCaption::sizeHint() const
{
    const QSize line = QLabel::sizeHint();
    return { line.width(), height_ > 0 ? int(height_) : line.height() };
}

void StageCaption::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    const double shown = fade_.value();
    paintedFade_ = shown;
    QColor ink = palette().color(QPalette::WindowText);
    if (shown < 1 && !previous_.isEmpty()) {
        QColor old = ink;
        old.setAlphaF(float(ink.alphaF() * (1 - shown)));
        painter.setPen(old);
        painter.drawText(rect(), Qt::AlignCenter, previous_);
    }
    ink.setAlphaF(float(ink.alphaF() * shown));
    painter.setPen(ink);
    painter.drawText(rect(), Qt::AlignCenter, caption_);
}

} // namespace veskaro
