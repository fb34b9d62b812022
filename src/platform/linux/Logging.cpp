#include "platform/linux/Logging.h"

namespace veskaro::platform::linux_impl {

// Warnings and worse show by default; debug lines only when a rule turns them on.
Q_LOGGING_CATEGORY(logHotKeys, "veskaro.hotkeys", QtWarningMsg)
Q_LOGGING_CATEGORY(logRawKeys, "veskaro.rawkeys", QtWarningMsg)
Q_LOGGING_CATEGORY(logAtspi, "veskaro.atspi", QtWarningMsg)
Q_LOGGING_CATEGORY(logClipboard, "veskaro.clipboard", QtWarningMsg)
Q_LOGGING_CATEGORY(logXTest, "veskaro.xtest", QtWarningMsg)
Q_LOGGING_CATEGORY(logHttp, "veskaro.http", QtWarningMsg)
Q_LOGGING_CATEGORY(logAudio, "veskaro.audio", QtWarningMsg)
Q_LOGGING_CATEGORY(logDBus, "veskaro.dbus", QtWarningMsg)
Q_LOGGING_CATEGORY(logDesktop, "veskaro.desktop", QtWarningMsg)
Q_LOGGING_CATEGORY(logMouse, "veskaro.mouse", QtWarningMsg)
Q_LOGGING_CATEGORY(logSettings, "veskaro.settings", QtWarningMsg)
Q_LOGGING_CATEGORY(logUpdate, "veskaro.update", QtWarningMsg)

} // namespace veskaro::platform::linux_impl
