#pragma once

#include <functional>

class QWidget;

namespace veskaro::ui {

// The application's window commands without a menu bar: Ctrl+, runs `showSettings` and Ctrl+W closes
// the window, in every window of ours that takes the keyboard (the floating bar, popups and tooltips do
// not); a window that answers one of these keys itself keeps its own command. The first call installs
// them, later calls change nothing. Text fields keep their own editing commands (undo, redo, cut, copy,
// paste, select all). Main thread.
void installWindowCommands(std::function<void()> showSettings);
// The number of times a window carries the commands (tests: exactly once).
int windowCommandCount(const QWidget* window);

} // namespace veskaro::ui
