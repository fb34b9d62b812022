#pragma once

#include "platform/ChildProcesses.h"
#include "update/UpdateInstallError.h"

#include <optional>
#include <string>
#include <vector>

// The file-system and code-signing work of an update. Every path is absolute. Each call blocks its
// thread while its child processes run; failures are thrown: UpdateInstallError, or std::system_error
// (std::filesystem::filesystem_error) for the file and process errors of the system.
namespace veskaro::UpdateInstaller {

// The bundle expected at the root of an update image.
inline const std::string appName = "VESKARO Voice.app";
// Registers and unregisters bundles with the desktop; nothing needs that on Linux.
inline const std::string lsregister = "/bin/true";
// How the swap script opens a bundle: its executable, started in a session of its own. The text stands
// in the script without quotes and is followed by the bundle's quoted path.
inline const std::string openCommand = "/usr/bin/setsid -f /bin/sh -c 'exec \"$1/Contents/MacOS/veskaro-voice\"' open";

// The running bundle's team, when the bundle may be replaced in place.
std::string replaceableTeamID(const std::string& app);
// The team of a bundle signed with a trusted key; none for an unsigned or foreign signature.
std::optional<std::string> teamID(const std::string& bundle);
// Signature, notarisation and version of a new bundle.
void verify(const std::string& app, const std::string& teamID, const std::string& bundleID, const std::string& version);
platform::ProcessResult run(const std::string& executable, const std::vector<std::string>& arguments);
void mount(const std::string& image, const std::string& mountPoint);
void detach(const std::string& mountPoint);
std::string stagedURL(const std::string& app, const std::string& version);
// Copies the new bundle beside the running one; a failed copy leaves nothing there.
std::string stage(const std::string& source, const std::string& app, const std::string& version);
void forgetStaged(const std::string& app, const std::string& version, const std::string& registerCommand = lsregister);
// Writes "swap.sh" into the work folder and starts it; it swaps the bundles once this process has ended.
void launchSwap(const std::string& current, const std::string& staged, const std::string& workDirectory,
    const std::string& open = openCommand);
std::string swapScript(const std::string& open = openCommand, const std::string& registerCommand = lsregister);

} // namespace veskaro::UpdateInstaller
