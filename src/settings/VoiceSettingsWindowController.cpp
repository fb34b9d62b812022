#include "settings/VoiceSettingsWindowController.h"

#include "platform/Application.h"
#include "settings/VoiceSettingsKeyRecorder.h"
#include "settings/VoiceSettingsMark.h"
#include "settings/VoiceSettingsRootView.h"
#include "settings/VoiceSettingsTheme.h"
#include "ui/WindowCommands.h"
#include "ui/Windows.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>

namespace veskaro {

// The settings window itself: tells its controller when it goes on and off screen (closed, or minimised
// by the window manager, which hides it spontaneously).
class VoiceSettingsWindow final : public QWidget {
public:
    explicit VoiceSettingsWindow(VoiceSettingsWindowController& controller)
        : controller_(controller)
    {
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            controller_.windowShown();
        else if (event->type() == QEvent::Hide)
            controller_.windowHidden();
        return QWidget::event(event);
    }

private:
    VoiceSettingsWindowController& controller_;
};

VoiceSettingsWindowController& VoiceSettingsWindowController::shared()
{
    // Lives for the whole run, past the application object, so it is never destroyed.
    static auto* instance = new VoiceSettingsWindowController;
    return *instance;
}

void VoiceSettingsWindowController::installEditMenuIfNeeded()
{
    ui::installWindowCommands([this] { show(VoiceSettingsSection::settings); });
}

void VoiceSettingsWindowController::show(VoiceSettingsSection section)
{
    installEditMenuIfNeeded();
    model_.reload();
    model_.setSection(section);
    if (!window_)
        makeWindow();
    if (platform::Installed<platform::Application>::available())
        platform::application().activate();
    ui::bringToFront(window_);
}

void VoiceSettingsWindowController::reload()
{
    if (window_)
        model_.reload();
}

void VoiceSettingsWindowController::showKeyRecorder()
{
    show(VoiceSettingsSection::settings);
    model_.setKeyCapture(VoiceSettingsKeyCaptureRequest::make(KeyAction::activate, 0));
}

void VoiceSettingsWindowController::close()
{
    if (window_)
        window_->close();
}

VoiceSettingsRootView* VoiceSettingsWindowController::rootView() const { return root_; }

bool VoiceSettingsWindowController::isShown() const { return window_ && window_->isVisible(); }

std::optional<VoiceSettingsSection> VoiceSettingsWindowController::section() const
{
    if (!window_)
        return std::nullopt;
    return model_.section();
}

bool VoiceSettingsWindowController::isKeyRecorderOpen() const
{
    return root_ && root_->keyRecorder() && root_->keyRecorder()->isRecording();
}

void VoiceSettingsWindowController::makeWindow()
{
    auto* window = new VoiceSettingsWindow(*this);
    window->setWindowTitle(QStringLiteral("VESKARO Voice"));
    window->setWindowIcon(VoiceSettingsMark::icon());
    window->setMinimumSize(850, 590);
    window->resize(940, 690);
    window->setPalette(VoiceSettingsTheme::palette());
    window->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    root_ = new VoiceSettingsRootView(model_, window);
    layout->addWidget(root_);
    // Centred only when made: later openings keep where the user left it.
    ui::centreOnScreen(window);
    window_ = window;
}

void VoiceSettingsWindowController::windowShown()
{
    if (!refresh_)
        refresh_ = platform::mainQueue().scheduleRepeating(refreshInterval, [this] { model_.refreshLiveState(); });
    if (root_)
        root_->windowShown();
}

void VoiceSettingsWindowController::windowHidden()
{
    if (refresh_)
        refresh_->cancel();
    refresh_.reset();
    if (root_)
        root_->windowHidden();
}

} // namespace veskaro
