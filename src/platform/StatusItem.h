#pragma once

#include "platform/Color.h"
#include "platform/Installed.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veskaro::platform {

struct MenuRow;
using MenuRowPtr = std::shared_ptr<MenuRow>;

// One row of a menu. The owner may change a row's fields until the menu is shown; the menu shows what
// the rows hold when it opens.
struct MenuRow {
    bool separator = false;
    std::string title;
    // A character used with the command modifier (Ctrl on Linux), or empty.
    std::string keyEquivalent;
    bool enabled = true;
    bool hidden = false;
    bool checked = false;
    // Runs on the main thread when the row is chosen; rows without an action only show.
    std::function<void()> action;
    std::vector<MenuRowPtr> submenu;
};

struct Menu {
    std::vector<MenuRowPtr> rows;
    // Runs on the main thread just before the menu opens, so that the owner can retitle rows.
    std::function<void()> willOpen;
};

// The icon of the application in the desktop's status area, with its tool tip and menu. Where the
// desktop has no status area nothing shows and every call still succeeds. Main thread only.
class StatusItem {
public:
    virtual ~StatusItem() = default;
    virtual void setVisible(bool visible) = 0;
    // A symbol by name ("mic.fill", "mic", "ellipsis.circle", "checkmark.circle.fill"). A template image
    // reads on light and dark panels alike; otherwise the tint colours it (none: the symbol's own colour).
    // An unknown name shows a plain microphone.
    virtual void setImage(const std::string& symbolName, std::optional<Color> tint, bool isTemplate) = 0;
    virtual void setToolTip(const std::string& text) = 0;
    // Either mouse button opens the menu.
    virtual void setMenu(std::shared_ptr<Menu> menu) = 0;
    // Whether the desktop has a place to show the item now (a StatusNotifier host or a system tray).
    virtual bool isHostAvailable() const = 0;
};

inline StatusItem& statusItem() { return Installed<StatusItem>::get(); }

} // namespace veskaro::platform
