#pragma once

class QAbstractButton;
class QWidget;

namespace veskaro::ui {

// Hides a decoration (a symbol, the application mark) from assistive technology: it reports no name
// and is never shown to a screen reader. Call before the widget is first shown.
void markDecorative(QWidget* widget);

// A button that is one of a set of choices (a sidebar row, a writing mode): assistive technology reads
// it as a button that is selected or not. Call before the button is first shown.
void markSelectable(QAbstractButton* button);
// Sets the selected state and tells assistive technology when it changed.
void setSelected(QAbstractButton* button, bool selected);
bool isSelected(const QAbstractButton* button);

// Whether a control should draw its focus ring: it has the focus and the user moves it with the
// keyboard (a click that focuses a control draws none).
bool showsFocus(const QWidget* widget);

} // namespace veskaro::ui
