#include "ui/WindowCommands.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace veskaro::ui {

namespace {

constexpr const char* commandsProperty = "veskaroWindowCommands";

class WindowCommands final : public QObject {
public:
    explicit WindowCommands(std::function<void()> showSettings)
        : showSettings_(std::move(showSettings))
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                equip(window);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow())
                equip(widget);
        return false;
    }

private:
    void equip(QWidget* window)
    {
        const Qt::WindowType type = window->windowType();
        if (window->property(commandsProperty).toBool() || type == Qt::Popup || type == Qt::ToolTip
            || window->testAttribute(Qt::WA_ShowWithoutActivating)
            || window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
            return;
        window->setProperty(commandsProperty, true);
        auto* settings = new QAction(window);
        settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
        settings->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(settings, &QAction::triggered, window, [this] { showSettings_(); });
        auto* close = new QAction(window);
        close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
        close->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(close, &QAction::triggered, window, [window] { window->close(); });
        window->addAction(settings);
        window->addAction(close);
    }

    std::function<void()> showSettings_;
};

} // namespace

void installWindowCommands(std::function<void()> showSettings)
{
    static WindowCommands* installed = nullptr;
    if (!installed && qApp)
        installed = new WindowCommands(std::move(showSettings));
}

int windowCommandCount(const QWidget* window)
{
    int count = 0;
    for (const QAction* action : window->actions())
        if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_Comma))
            ++count;
    return count;
}

} // namespace veskaro::ui
