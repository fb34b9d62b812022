#pragma once

#include <optional>
#include <string>
#include <vector>

namespace veskaro::platform::linux_impl {

// Where the XDG base directories and the desktop's name point, as in the environment.
struct XdgDirectories {
    std::string configHome;
    std::vector<std::string> configDirs;
    std::string dataHome;
    std::vector<std::string> dataDirs;
    std::string currentDesktop; // XDG_CURRENT_DESKTOP, "ubuntu:GNOME"

    static XdgDirectories fromEnvironment();
};

// The desktop ids that may open a MIME type, best first: the default applications of every
// mimeapps.list in lookup order (the desktop's own lists first in each directory), then the added
// associations, then the desktop database's cache.
std::vector<std::string> applicationsFor(const std::string& mimeType, const XdgDirectories& directories);

// The desktop entry file of an id ("org.gnome.TextEditor.desktop"; a "-" may stand for a subfolder).
std::optional<std::string> desktopEntryPath(const std::string& desktopId, const XdgDirectories& directories);

// The program and arguments that a desktop entry's Exec line starts, with its field codes left out
// (nothing is passed to it). None for an entry that is hidden, runs in a terminal, has no Exec or
// quotes it wrongly.
std::optional<std::vector<std::string>> desktopEntryCommand(const std::string& entryText);

} // namespace veskaro::platform::linux_impl
