#include "platform/linux/DesktopApplications.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace veskaro::platform::linux_impl {

namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t largestFile = 1 << 20;

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);)
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::optional<std::string> readSmallFile(const fs::path& path)
{
    std::error_code error;
    if (!fs::is_regular_file(path, error) || fs::file_size(path, error) > largestFile || error)
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The value of `key` in `group` of a key file, the first line that has it.
std::optional<std::string> keyFileValue(const std::string& text, const std::string& group, const std::string& key)
{
    std::string current;
    std::stringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            current = line.substr(1, line.find(']') == std::string::npos ? std::string::npos : line.find(']') - 1);
            continue;
        }
        if (current != group)
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string name = line.substr(0, equals);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        if (name != key)
            continue;
        std::size_t start = equals + 1;
        while (start < line.size() && line[start] == ' ')
            ++start;
        return line.substr(start);
    }
    return std::nullopt;
}

// The folders with mimeapps.list, in lookup order.
std::vector<std::string> listFolders(const XdgDirectories& d)
{
    std::vector<std::string> folders { d.configHome };
    folders.insert(folders.end(), d.configDirs.begin(), d.configDirs.end());
    folders.push_back(d.dataHome + "/applications");
    for (const std::string& data : d.dataDirs)
        folders.push_back(data + "/applications");
    return folders;
}

std::vector<std::string> applicationFolders(const XdgDirectories& d)
{
    std::vector<std::string> folders { d.dataHome + "/applications" };
    for (const std::string& data : d.dataDirs)
        folders.push_back(data + "/applications");
    return folders;
}

// The general escapes of a key file's string value.
std::string unescapeValue(const std::string& value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            out += '\\';
            out += value[i];
        }
    }
    return out;
}

// A field code of the Exec line: the ones that pass files or names expand to nothing here.
bool isFieldCode(char c) { return std::string_view("fFuUdDnNickvm").find(c) != std::string_view::npos; }

} // namespace

XdgDirectories XdgDirectories::fromEnvironment()
{
    XdgDirectories d;
    const std::string home = environment("HOME");
    d.configHome = environment("XDG_CONFIG_HOME");
    if (d.configHome.empty())
        d.configHome = home + "/.config";
    d.configDirs = split(environment("XDG_CONFIG_DIRS"), ':');
    if (d.configDirs.empty())
        d.configDirs = { "/etc/xdg" };
    d.dataHome = environment("XDG_DATA_HOME");
    if (d.dataHome.empty())
        d.dataHome = home + "/.local/share";
    d.dataDirs = split(environment("XDG_DATA_DIRS"), ':');
    if (d.dataDirs.empty())
        d.dataDirs = { "/usr/local/share", "/usr/share" };
    d.currentDesktop = environment("XDG_CURRENT_DESKTOP");
    return d;
}

std::vector<std::string> applicationsFor(const std::string& mimeType, const XdgDirectories& directories)
{
    std::vector<std::string> lists;
    for (const std::string& folder : listFolders(directories)) {
        for (const std::string& desktop : split(directories.currentDesktop, ':'))
            lists.push_back(folder + "/" + lowered(desktop) + "-mimeapps.list");
        lists.push_back(folder + "/mimeapps.list");
    }
    std::vector<std::string> ids;
    auto add = [&](const std::optional<std::string>& value) {
        if (!value)
            return;
        for (const std::string& id : split(*value, ';'))
            if (std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
    };
    for (const char* group : { "Default Applications", "Added Associations" })
        for (const std::string& list : lists)
            if (auto text = readSmallFile(list))
                add(keyFileValue(*text, group, mimeType));
    for (const std::string& folder : applicationFolders(directories))
        if (auto text = readSmallFile(folder + "/mimeinfo.cache"))
            add(keyFileValue(*text, "MIME Cache", mimeType));
    return ids;
}

std::optional<std::string> desktopEntryPath(const std::string& desktopId, const XdgDirectories& directories)
{
    if (desktopId.empty() || desktopId.find('/') != std::string::npos || desktopId.starts_with("."))
        return std::nullopt;
    for (const std::string& folder : applicationFolders(directories)) {
        // "a-b-c.desktop" may be a-b-c.desktop, a/b-c.desktop or a/b/c.desktop.
        std::vector<std::string> candidates { desktopId };
        for (std::size_t dash = desktopId.find('-'); dash != std::string::npos; dash = desktopId.find('-', dash + 1)) {
            std::string nested = desktopId;
            for (std::size_t i = 0; i <= dash; ++i)
                if (nested[i] == '-')
                    nested[i] = '/';
            candidates.push_back(nested);
        }
        for (const std::string& candidate : candidates) {
            std::error_code error;
            const fs::path path = fs::path(folder) / candidate;
            if (fs::is_regular_file(path, error))
                return path.string();
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> desktopEntryCommand(const std::string& entryText)
{
    const std::string group = "Desktop Entry";
    if (keyFileValue(entryText, group, "Hidden") == "true" || keyFileValue(entryText, group, "Terminal") == "true")
        return std::nullopt;
    auto exec = keyFileValue(entryText, group, "Exec");
    if (!exec)
        return std::nullopt;
    const std::string line = unescapeValue(*exec);

    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool kept = false; // more than field codes: an argument even when empty
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"')
                quoted = false;
            else if (c == '\\' && i + 1 < line.size()
                && std::string_view("\"`$\\").find(line[i + 1]) != std::string_view::npos)
                current += line[++i];
            else
                current += c;
            continue;
        }
        if (c == ' ' || c == '\t') {
            if (inArgument && kept)
                arguments.push_back(std::move(current));
            current.clear();
            inArgument = kept = false;
            continue;
        }
        inArgument = true;
        if (c == '"') {
            quoted = kept = true;
        } else if (c == '%' && i + 1 < line.size()) {
            const char code = line[++i];
            if (code == '%') {
                current += '%';
                kept = true;
            } else if (!isFieldCode(code))
                return std::nullopt;
        } else {
            current += c;
            kept = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument && kept)
        arguments.push_back(std::move(current));
    if (arguments.empty() || arguments.front().empty())
        return std::nullopt;
    return arguments;
}

} // namespace veskaro::platform::linux_impl
