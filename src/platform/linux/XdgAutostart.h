#pragma once

#include "platform/LoginItems.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace veskaro::platform::linux_impl {

// The login item as an XDG autostart entry, $XDG_CONFIG_HOME/autostart/veskaro-voice.desktop, that starts
// the executable by its absolute path. The entry counts as enabled only when it is ours (its Exec starts
// exactly this executable) and is neither Hidden nor switched off for GNOME; nothing ever waits for
// approval. Written atomically (temporary file in the same folder, fsync, rename), so a session that
// starts meanwhile reads the old entry or the new one, never half of one. Main thread.
class XdgAutostart final : public LoginItems {
public:
    XdgAutostart(std::filesystem::path entry, std::string executable);

    // $XDG_CONFIG_HOME/autostart/veskaro-voice.desktop, or ~/.config/autostart/... when unset or relative.
    static std::filesystem::path standardPath();
    // The absolute path of the running executable (the bundle's own inside a bundle); empty when unknown.
    static std::string runningExecutable();

    // The entry's text; none when the path cannot be written into an entry that the desktop starts: not
    // absolute, not UTF-8, holding a percent sign or control characters other than tab, LF and CR.
    static std::optional<std::string> entryText(const std::string& executable);
    // An argument of an Exec value as the Desktop Entry rules write it: quoted when it holds a reserved
    // character, with the value's own string escapes applied on top.
    static std::string execArgument(const std::string& argument);
    // The program an Exec value (as stored in the file) starts: its first argument after undoing the
    // string escapes and the quoting; none when the value does not parse.
    static std::optional<std::string> execProgram(std::string_view storedValue);

    LoginItemStatus status() override;
    std::optional<std::string> registerMainApp() override;
    std::optional<std::string> unregisterMainApp() override;

private:
    std::filesystem::path entry_;
    std::string executable_;
};

} // namespace veskaro::platform::linux_impl
