#include "platform/linux/DesktopWorkspace.h"

#include "platform/linux/DesktopApplications.h"
#include "platform/linux/Logging.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace veskaro::platform::linux_impl {

namespace {

struct Candidate {
    const char* desktop; // as it appears in XDG_CURRENT_DESKTOP; empty for any
    Arguments arguments;
};

enum class Pane { keyboard, accessibility, sound, loginItems, none };

Pane paneFor(const std::string& id, const std::optional<std::string>& anchor)
{
    if (id == "com.apple.Keyboard-Settings.extension" || id == "com.apple.preference.keyboard")
        return Pane::keyboard;
    if (id == "com.apple.preference.security" && anchor == "Privacy_Accessibility")
        return Pane::accessibility;
    if ((id == "com.apple.preference.security" && anchor == "Privacy_Microphone")
        || id == "com.apple.Sound-Settings.extension" || id == "com.apple.preference.sound")
        return Pane::sound;
    if (id == "com.apple.LoginItems-Settings.extension")
        return Pane::loginItems;
    return Pane::none;
}

std::vector<Candidate> candidatesFor(Pane pane)
{
    switch (pane) {
    case Pane::keyboard:
        return { { "GNOME", { "gnome-control-center", "keyboard" } }, { "KDE", { "systemsettings", "kcm_keyboard" } },
            { "KDE", { "systemsettings5", "kcm_keyboard" } }, { "XFCE", { "xfce4-keyboard-settings" } },
            { "MATE", { "mate-keyboard-properties" } }, { "X-Cinnamon", { "cinnamon-settings", "keyboard" } } };
    case Pane::accessibility:
        return { { "GNOME", { "gnome-control-center", "universal-access" } },
            { "KDE", { "systemsettings", "kcm_access" } }, { "KDE", { "systemsettings5", "kcm_access" } },
            { "XFCE", { "xfce4-accessibility-settings" } },
            { "X-Cinnamon", { "cinnamon-settings", "accessibility" } } };
    case Pane::sound:
        return { { "GNOME", { "gnome-control-center", "sound" } }, { "KDE", { "systemsettings", "kcm_pulseaudio" } },
            { "KDE", { "systemsettings5", "kcm_pulseaudio" } }, { "X-Cinnamon", { "cinnamon-settings", "sound" } },
            { "", { "pavucontrol", "--tab=4" } } };
    case Pane::loginItems:
        return { { "GNOME", { "gnome-session-properties" } }, { "KDE", { "systemsettings", "kcm_autostart" } },
            { "KDE", { "systemsettings5", "kcm_autostart" } }, { "XFCE", { "xfce4-session-settings" } } };
    case Pane::none:
        break;
    }
    return {};
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool onDesktop(const std::string& currentDesktop, const std::string& desktop)
{
    const auto names = split(currentDesktop, ':');
    return !desktop.empty() && std::find(names.begin(), names.end(), desktop) != names.end();
}

std::optional<std::string> findProgram(const std::string& name, const std::string& searchPath)
{
    // A desktop entry may name its program by absolute path; nothing relative to our folder runs.
    if (name.starts_with('/'))
        return ::access(name.c_str(), X_OK) == 0 ? std::optional(name) : std::nullopt;
    if (name.empty() || name.find('/') != std::string::npos)
        return std::nullopt;
    for (const std::string& directory : split(searchPath, ':')) {
        if (directory.empty())
            continue;
        std::string candidate = directory + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// "scheme:" with a letter first, so it can never be taken for an option.
bool isAbsoluteURL(const std::string& url)
{
    std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return false;
    for (std::size_t i = 1; i < colon; ++i) {
        char c = url[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

constexpr std::string_view settingsScheme = "x-apple.systempreferences:";

// The applications of the Parts that the desktop has a counterpart of, by the kind of file they open.
std::optional<std::string> mimeTypeStandingFor(const std::string& bundlePath)
{
    if (bundlePath == "/System/Applications/Notes.app")
        return "text/plain";
    return std::nullopt;
}

} // namespace

std::vector<Arguments> settingsCommands(
    const std::string& paneId, const std::optional<std::string>& anchor, const std::string& currentDesktop)
{
    std::vector<Candidate> candidates = candidatesFor(paneFor(paneId, anchor));
    std::stable_partition(candidates.begin(), candidates.end(),
        [&](const Candidate& candidate) { return onDesktop(currentDesktop, candidate.desktop); });
    std::vector<Arguments> commands;
    for (auto& candidate : candidates)
        commands.push_back(std::move(candidate.arguments));
    return commands;
}

bool spawnDetached(const Arguments& arguments, const std::string& searchPath)
{
    if (arguments.empty())
        return false;
    auto program = findProgram(arguments.front(), searchPath);
    if (!program)
        return false;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program->c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0)
        return false;
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) { }
    }).detach();
    return true;
}

bool DesktopWorkspace::openSettingsPane(const std::string& paneId, const std::optional<std::string>& anchor)
{
    const std::string searchPath = environment("PATH");
    std::string tried;
    for (const Arguments& command : settingsCommands(paneId, anchor, environment("XDG_CURRENT_DESKTOP"))) {
        if (spawnDetached(command, searchPath))
            return true;
        tried += (tried.empty() ? "" : ", ") + command.front();
    }
    qCDebug(logDesktop) << "no settings program opened the pane" << paneId.c_str() << anchor.value_or("").c_str()
                        << "tried:" << (tried.empty() ? "none for this pane" : tried.c_str());
    return false;
}

bool DesktopWorkspace::openURL(const std::string& url)
{
    if (url.starts_with(settingsScheme)) {
        std::string rest = url.substr(settingsScheme.size());
        std::size_t query = rest.find('?');
        if (query == std::string::npos)
            return openSettingsPane(rest, std::nullopt);
        return openSettingsPane(rest.substr(0, query), rest.substr(query + 1));
    }
    if (!isAbsoluteURL(url)) {
        qCDebug(logDesktop) << "refused to open a text that is no absolute URL";
        return false;
    }
    if (spawnDetached({ "xdg-open", url }, environment("PATH")))
        return true;
    // The scheme only: the rest of the address may be private.
    qCDebug(logDesktop) << "xdg-open could not be started for a" << url.substr(0, url.find(':')).c_str() << "URL";
    return false;
}

bool DesktopWorkspace::openApplication(const std::string& bundlePath)
{
    auto mimeType = mimeTypeStandingFor(bundlePath);
    if (!mimeType)
        return false;
    const XdgDirectories directories = XdgDirectories::fromEnvironment();
    const std::string searchPath = environment("PATH");
    for (const std::string& id : applicationsFor(*mimeType, directories)) {
        auto path = desktopEntryPath(id, directories);
        std::ifstream file(path.value_or(""));
        std::stringstream text;
        text << file.rdbuf();
        auto command = path && file ? desktopEntryCommand(text.str()) : std::nullopt;
        if (command && spawnDetached(*command, searchPath))
            return true;
    }
    qCDebug(logDesktop) << "no application for" << mimeType->c_str() << "could be started";
    return false;
}

} // namespace veskaro::platform::linux_impl
