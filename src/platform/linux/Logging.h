#pragma once

#include <QLoggingCategory>

namespace veskaro::platform::linux_impl {

// One debug category per backend, silent by default. A user turns them on for a bug report with
// QT_LOGGING_RULES="veskaro.*.debug=true" (or one of them, e.g. "veskaro.atspi.debug=true").
// Lines say what the desktop did to us: a refused grab, a bounded wait that gave up and what it
// waited for. They never carry the device token or dictated text.
Q_DECLARE_LOGGING_CATEGORY(logHotKeys) // veskaro.hotkeys: key grabs on the root window
Q_DECLARE_LOGGING_CATEGORY(logRawKeys) // veskaro.rawkeys: XInput2 raw key events, the keymap
Q_DECLARE_LOGGING_CATEGORY(logAtspi) // veskaro.atspi: the accessibility bus and its elements
Q_DECLARE_LOGGING_CATEGORY(logClipboard) // veskaro.clipboard: the CLIPBOARD selection
Q_DECLARE_LOGGING_CATEGORY(logXTest) // veskaro.xtest: synthesized key events
Q_DECLARE_LOGGING_CATEGORY(logHttp) // veskaro.http: requests to the service
Q_DECLARE_LOGGING_CATEGORY(logAudio) // veskaro.audio: capture and the AAC file
Q_DECLARE_LOGGING_CATEGORY(logDBus) // veskaro.dbus: notifications, logind, single instance, secrets
Q_DECLARE_LOGGING_CATEGORY(logDesktop) // veskaro.desktop: the tray, settings panes and programs opened, motion
Q_DECLARE_LOGGING_CATEGORY(logMouse) // veskaro.mouse: XInput2 raw button presses (clicks outside the bar)
Q_DECLARE_LOGGING_CATEGORY(logSettings) // veskaro.settings: the settings file (never its values)
Q_DECLARE_LOGGING_CATEGORY(logUpdate) // veskaro.update: signatures, update images, child processes

} // namespace veskaro::platform::linux_impl
