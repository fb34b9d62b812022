#pragma once

#include <QSize>
#include <QWidget>

namespace veskaro::ui {

// A top-level window with title, close button and resizing, without a minimise button.
void setUpDocumentWindow(QWidget* window, const char* title, QSize size, QSize minimum);
// Places the window in the middle of the primary screen.
void centreOnScreen(QWidget* window);
// Shows the window in front of every other, as the key window.
void bringToFront(QWidget* window);

} // namespace veskaro::ui
