#include "ui/Accessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QWidget>

namespace veskaro::ui {

namespace {

constexpr const char* decorativeProperty = "veskaroDecorative";
constexpr const char* selectableProperty = "veskaroSelectable";
constexpr const char* selectedProperty = "veskaroSelected";

class DecorativeInterface final : public QAccessibleWidget {
public:
    explicit DecorativeInterface(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Graphic)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        state.focusable = false;
        return state;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

class SelectableButtonInterface final : public QAccessibleWidget {
public:
    explicit SelectableButtonInterface(QAbstractButton* button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = isSelected(button());
        state.pressed = button()->isDown();
        return state;
    }
    QStringList actionNames() const override
    {
        return QStringList { pressAction() } + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (widget->property(decorativeProperty).toBool())
        return new DecorativeInterface(widget);
    if (widget->property(selectableProperty).toBool())
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            return new SelectableButtonInterface(button);
    return nullptr;
}

void installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

} // namespace

void markDecorative(QWidget* widget)
{
    installFactory();
    widget->setProperty(decorativeProperty, true);
}

void markSelectable(QAbstractButton* button)
{
    installFactory();
    button->setProperty(selectableProperty, true);
}

void setSelected(QAbstractButton* button, bool selected)
{
    if (isSelected(button) == selected)
        return;
    button->setProperty(selectedProperty, selected);
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(button, changed);
    QAccessible::updateAccessibility(&event);
}

bool isSelected(const QAbstractButton* button) { return button->property(selectedProperty).toBool(); }

bool showsFocus(const QWidget* widget)
{
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

} // namespace veskaro::ui
