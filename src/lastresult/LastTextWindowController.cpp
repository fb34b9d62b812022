#include "lastresult/LastTextWindowController.h"

#include "config/ConfigStore.h"
#include "keys/KeyBindings.h"
#include "keys/KeyCombo.h"
#include "lastresult/LastTextView.h"
#include "lastresult/LastTextWidget.h"
#include "ui/Colors.h"
#include "ui/Windows.h"

#include <QVBoxLayout>
#include <QWidget>

namespace veskaro {

LastTextWindowController& LastTextWindowController::shared()
{
    // Lives for the whole run, past the application object, so it is never destroyed.
    static auto* instance = new LastTextWindowController;
    return *instance;
}

void LastTextWindowController::makeWindow()
{
    auto* window = new QWidget;
    ui::setUpDocumentWindow(window, "直前の結果", { 580, 520 }, { 440, 390 });
    window->setPalette(ui::lightPalette());
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Centred only when made: later openings keep where the user left it.
    ui::centreOnScreen(window);
    window_ = window;
}

void LastTextWindowController::show(const std::optional<std::string>& text, bool canRetry, const std::string& status,
    const std::optional<std::string>& detail)
{
    if (!window_)
        makeWindow();

    QPointer<QWidget> window = window_;
    LastTextView view { text, canRetry, status, detail, [window] {
                           if (window)
                               window->close();
                       } };
    // The paste-last switch is read when the content is built, so the hint follows the stored bindings.
    const KeyBindings bindings = ConfigStore::keyBindings();
    auto hint = view.pasteHint(bindings.pasteLastEnabled, KeyCombo::pasteLast.displayName());

    QLayout* layout = window_->layout();
    while (QLayoutItem* previous = layout->takeAt(0)) {
        delete previous->widget();
        delete previous;
    }
    layout->addWidget(new LastTextWidget(std::move(view), std::move(hint), window_));

    ui::bringToFront(window_);
}

} // namespace veskaro
