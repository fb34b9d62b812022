#include "bar/VoiceHUDPanel.h"

#include "bar/VoiceHUDView.h"
#include "platform/Compositor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace veskaro {

namespace {

constexpr double fadeFrameInterval = 0.016;
constexpr int initialWidth = 88, initialHeight = 46;

} // namespace

VoiceHUDPanel::VoiceHUDPanel(VoiceHUDModel& model)
    : window_(std::make_unique<QWidget>(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
            | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint))
{
    QWidget& window = *window_;
    window.setObjectName(QStringLiteral("VoiceHUDPanel"));
    window.setWindowTitle(QStringLiteral("VESKARO Voice"));
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setAttribute(Qt::WA_X11DoNotAcceptFocus);
    window.setAttribute(Qt::WA_AlwaysShowToolTips);
    window.setFocusPolicy(Qt::NoFocus);
    window.resize(initialWidth, initialHeight);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new VoiceHUDView(model, &window);
    layout->addWidget(view_);
    view_->onOutlineChanged = [this] { updateShape(); };
}

VoiceHUDPanel::~VoiceHUDPanel()
{
    if (fadeTimer_)
        fadeTimer_->cancel();
}

std::optional<VoiceHUDRect> VoiceHUDPanel::screenUnderPointer()
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    const QRect visible = screen->availableGeometry();
    return VoiceHUDRect { double(visible.x()), double(visible.y()), double(visible.width()), double(visible.height()) };
}

void VoiceHUDPanel::setContentSize(VoiceHUDSize size)
{
    window_->resize(std::max(1, static_cast<int>(std::lround(size.width))),
        std::max(1, static_cast<int>(std::lround(size.height))));
}

void VoiceHUDPanel::setOrigin(double x, double y)
{
    window_->move(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

bool VoiceHUDPanel::isVisible() const { return window_->isVisible(); }

void VoiceHUDPanel::setAlpha(double alpha)
{
    if (fadeTimer_)
        fadeTimer_->cancel();
    fadeTimer_.reset();
    applyAlpha(alpha);
}

void VoiceHUDPanel::applyAlpha(double alpha)
{
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    // Without a compositor the window cannot be translucent: it shows fully until ordered out.
    view_->setPaintOpacity(compositing_ ? alpha_ : 1.0);
}

void VoiceHUDPanel::orderFrontRegardless()
{
    const bool compositing = platform::isCompositing();
    if (compositing != compositing_) {
        compositing_ = compositing;
        view_->setCompositing(compositing_);
        applyAlpha(alpha_);
    }
    updateShape();
    if (!window_->isVisible())
        window_->show();
    window_->raise();
}

void VoiceHUDPanel::orderOut()
{
    if (fadeTimer_)
        fadeTimer_->cancel();
    fadeTimer_.reset();
    window_->hide();
}

void VoiceHUDPanel::animateAlpha(double target, double seconds, std::function<void()> completion)
{
    if (completion)
        platform::mainQueue().asyncAfter(std::max(seconds, 0.0), std::move(completion));
    if (fadeTimer_)
        fadeTimer_->cancel();
    fadeTimer_.reset();
    if (!compositing_ || seconds <= 0 || alpha_ == target) {
        applyAlpha(target);
        return;
    }
    fadeFrom_ = alpha_;
    fadeTo_ = target;
    fadeStart_ = platform::uptime();
    fadeSeconds_ = seconds;
    fadeTimer_ = platform::mainQueue().scheduleRepeating(fadeFrameInterval, [this] { stepFade(); });
}

void VoiceHUDPanel::stepFade()
{
    const double progress = std::clamp((platform::uptime() - fadeStart_) / fadeSeconds_, 0.0, 1.0);
    applyAlpha(fadeFrom_ + (fadeTo_ - fadeFrom_) * progress);
    if (progress >= 1) {
        fadeTimer_->cancel();
        fadeTimer_.reset();
    }
}

void VoiceHUDPanel::updateShape()
{
    if (compositing_) {
        if (!window_->mask().isEmpty())
            window_->clearMask();
        return;
    }
    const QRegion shape = view_->outline().translated(view_->pos());
    if (shape != window_->mask())
        window_->setMask(shape.isEmpty() ? QRegion(0, 0, 1, 1) : shape);
}

} // namespace veskaro
