#pragma once

#include "DesktopChildren.h"

#include <memory>
#include <string>

namespace veskaro::desktoptest {

// The application's own quiet session bus (named `name` in $XDG_RUNTIME_DIR). On it, a stand-in
// announces the session's accessibility bus, enabled, so that the application's windows are on the
// session's accessibility tree; with `trayHost`, a stand-in tray host's watcher, so that the
// application shows its status item there (a tray host then finds it in the watcher's calls).
class ApplicationBus {
public:
    explicit ApplicationBus(const std::string& name, bool trayHost = false);
    const std::string& address() const { return quiet_.address(); }

private:
    QuietBus quiet_;
    std::unique_ptr<ChildProcess> announcer_;
    std::unique_ptr<ChildProcess> watcher_;
};

} // namespace veskaro::desktoptest
