#pragma once

class QWidget;

namespace veskaro::ui {

// Hides a decoration (a symbol, the application mark) from assistive technology: it reports no name
// and is never shown to a screen reader. Call before the widget is first shown.
void markDecorative(QWidget* widget);

} // namespace veskaro::ui
