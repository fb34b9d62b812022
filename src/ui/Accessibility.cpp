#include "ui/Accessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace veskaro::ui {

namespace {

constexpr const char* decorativeProperty = "veskaroDecorative";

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

QAccessibleInterface* decorativeFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->property(decorativeProperty).toBool())
        return new DecorativeInterface(widget);
    return nullptr;
}

} // namespace

void markDecorative(QWidget* widget)
{
    static const bool installed = [] {
        QAccessible::installFactory(decorativeFactory);
        return true;
    }();
    (void)installed;
    widget->setProperty(decorativeProperty, true);
}

} // namespace veskaro::ui
