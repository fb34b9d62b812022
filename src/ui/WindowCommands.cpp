#include "ui/WindowCommands.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QShortcut>
#include <QWidget>

namespace veskaro::ui {

namespace {

constexpr const char* commandsProperty = "veskaroWindowCommands";

// Whether the window already answers the key itself. Qt runs neither of two shortcuts for one key in
// one window, so a second one would take the window's own command away.
bool hasOwnShortcut(const QWidget* window, const QKeySequence& key)
{
    for (const QShortcut* shortcut : window->findChildren<QShortcut*>())
        if (shortcut->keys().contains(key))
            return true;
    for (const QAction* action : window->findChildren<QAction*>())
        if (action->shortcuts().contains(key))
            return true;
    return false;
}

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
        add(window, QKeySequence(Qt::CTRL | Qt::Key_Comma), [this] { showSettings_(); });
        add(window, QKeySequence(Qt::CTRL | Qt::Key_W), [window] { window->close(); });
    }

    static void add(QWidget* window, const QKeySequence& key, std::function<void()> run)
    {
        if (hasOwnShortcut(window, key))
            return;
        auto* action = new QAction(window);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(action, &QAction::triggered, window, std::move(run));
        window->addAction(action);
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
