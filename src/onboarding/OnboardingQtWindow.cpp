#include "onboarding/OnboardingQtWindow.h"

#include "onboarding/OnboardingRootView.h"
#include "onboarding/OnboardingSidePanel.h"
#include "settings/VoiceSettingsMark.h"
#include "settings/VoiceSettingsTheme.h"
#include "ui/Windows.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace veskaro {

namespace {

class GuideWindow final : public QWidget {
public:
    GuideWindow(OnboardingModel& model, std::function<void()> willClose)
        : willClose_(std::move(willClose))
    {
        setWindowTitle(QStringLiteral("VESKARO Voice のはじめかた"));
        setWindowIcon(VoiceSettingsMark::icon());
        setPalette(VoiceSettingsTheme::palette());
        setAutoFillBackground(true);
        setFixedSize(OnboardingQtWindow::size);
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        root_ = new OnboardingRootView(model, this);
        layout->addWidget(root_);
        // Return is the primary button's, on every step, while it is enabled.
        for (auto key : { Qt::Key_Return, Qt::Key_Enter }) {
            auto* shortcut = new QShortcut(QKeySequence(key), this);
            connect(shortcut, &QShortcut::activated, this, [this] {
                if (auto* primary = root_->sidePanel()->primary(); primary->isEnabled())
                    primary->click();
            });
        }
        ui::centreOnScreen(this);
    }
    OnboardingRootView* root() const { return root_; }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        if (willClose_)
            willClose_();
    }

private:
    std::function<void()> willClose_;
    OnboardingRootView* root_;
};

} // namespace

OnboardingQtWindow::OnboardingQtWindow(OnboardingModel& model, std::function<void()> willClose)
    : window_(new GuideWindow(model, std::move(willClose)))
{
}

OnboardingQtWindow::~OnboardingQtWindow() { delete window_; }

OnboardingRootView* OnboardingQtWindow::root() const
{
    return window_ ? static_cast<GuideWindow*>(window_.data())->root() : nullptr;
}

void OnboardingQtWindow::present()
{
    if (window_)
        ui::bringToFront(window_);
}

void OnboardingQtWindow::close()
{
    if (window_ && window_->isVisible())
        window_->close();
}

bool OnboardingQtWindow::isVisible() const { return window_ && window_->isVisible(); }

bool OnboardingQtWindow::isKey() const { return window_ && window_->isActiveWindow(); }

int OnboardingQtWindow::screenCount() const { return int(QGuiApplication::screens().size()); }

void OnboardingQtWindow::centreOnScreen(int index)
{
    const auto screens = QGuiApplication::screens();
    if (!window_ || index < 0 || index >= screens.size())
        return;
    const QRect visible = screens[index]->availableGeometry();
    window_->move(visible.center().x() - window_->width() / 2, visible.center().y() - window_->height() / 2);
}

} // namespace veskaro
