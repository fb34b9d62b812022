#include "platform/linux/XdgAutostart.h"

#include "platform/linux/Files.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace veskaro::platform::linux_impl {

namespace {

constexpr std::string_view group = "[Desktop Entry]";
// An autostart entry is a few hundred bytes; the refresh reads it every 2 s.
constexpr std::size_t entrySizeLimit = 64 * 1024;

bool isUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = byte < 0x80 ? 1
            : (byte >> 5) == 0x6         ? 2
            : (byte >> 4) == 0xE         ? 3
            : (byte >> 3) == 0x1E        ? 4
                                         : 0;
        if (length == 0 || i + length > text.size())
            return false;
        char32_t scalar = length == 1 ? byte : byte & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            scalar = (scalar << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are no UTF-8.
        static constexpr char32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (scalar < smallest[length] || (scalar >= 0xD800 && scalar <= 0xDFFF) || scalar > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}

// The escapes of a value of type string, applied over the Exec quoting.
std::string escapedString(std::string_view text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\r':
            escaped += "\\r";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::optional<std::string> unescapedString(std::string_view text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            plain += text[i];
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case 's':
            plain += ' ';
            break;
        case 'n':
            plain += '\n';
            break;
        case 't':
            plain += '\t';
            break;
        case 'r':
            plain += '\r';
            break;
        case '\\':
            plain += '\\';
            break;
        default:
            // Left for the Exec quoting (\" and \$ inside quotes).
            plain += '\\';
            plain += text[i];
        }
    }
    return plain;
}

// The keys of the [Desktop Entry] group, as stored.
struct Entry {
    std::optional<std::string> exec;
    std::optional<std::string> hidden;
    std::optional<std::string> gnomeEnabled;
};

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

Entry readEntry(std::string_view content)
{
    Entry entry;
    bool inGroup = false;
    while (!content.empty()) {
        std::size_t end = content.find('\n');
        std::string_view line = trimmed(content.substr(0, end));
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            inGroup = line == group;
            continue;
        }
        std::size_t equals = line.find('=');
        if (!inGroup || equals == std::string_view::npos)
            continue;
        std::string_view key = trimmed(line.substr(0, equals));
        std::string value(trimmed(line.substr(equals + 1)));
        // The last of a repeated key counts, as GLib reads the entry for the session.
        if (key == "Exec")
            entry.exec = value;
        else if (key == "Hidden")
            entry.hidden = value;
        else if (key == "X-GNOME-Autostart-enabled")
            entry.gnomeEnabled = value;
    }
    return entry;
}

std::string description(const std::filesystem::path& file, int error)
{
    return file.string() + ": " + std::strerror(error);
}

} // namespace

XdgAutostart::XdgAutostart(std::filesystem::path entry, std::string executable)
    : entry_(std::move(entry))
    , executable_(std::move(executable))
{
}

std::filesystem::path XdgAutostart::standardPath() { return configHome() / "autostart" / "veskaro-voice.desktop"; }

std::string XdgAutostart::runningExecutable()
{
    char path[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path)
        return {};
    return std::string(path, static_cast<std::size_t>(length));
}

std::string XdgAutostart::execArgument(const std::string& argument)
{
    static constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string exec;
    for (char c : argument) {
        if (c == '%')
            exec += "%%"; // a literal percent sign, never a field code
        else if (c == '"' || c == '`' || c == '$' || c == '\\')
            exec += std::string("\\") + c;
        else
            exec += c;
    }
    const bool quoted = argument.empty() || argument.find_first_of(reserved) != std::string::npos;
    return escapedString(quoted ? "\"" + exec + "\"" : exec);
}

std::optional<std::string> XdgAutostart::execProgram(std::string_view storedValue)
{
    auto exec = unescapedString(storedValue);
    if (!exec)
        return std::nullopt;
    std::string program;
    std::size_t i = 0;
    bool quoted = false;
    bool any = false;
    for (; i < exec->size(); ++i) {
        const char c = (*exec)[i];
        if (!quoted && (c == ' ' || c == '\t' || c == '\n')) {
            if (any)
                break;
            continue;
        }
        any = true;
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\' && quoted) {
            if (++i == exec->size())
                return std::nullopt;
            program += (*exec)[i];
        } else if (c == '%') {
            if (i + 1 == exec->size() || (*exec)[i + 1] != '%')
                return std::nullopt; // a field code where the program should stand
            program += '%';
            ++i;
        } else {
            program += c;
        }
    }
    if (quoted || !any)
        return std::nullopt;
    return program;
}

std::optional<std::string> XdgAutostart::entryText(const std::string& executable)
{
    if (executable.empty() || executable.front() != '/' || !isUtf8(executable))
        return std::nullopt;
    for (char c : executable) {
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F)
            return std::nullopt;
        // "%%" is a literal percent sign by the rules, but GLib looks for the program before it expands
        // it and drops the entry: no autostart entry of GNOME's can start such a path.
        if (c == '%')
            return std::nullopt;
    }
    return std::string(group) + "\n"
        + "Type=Application\n"
          "Name=VESKARO Voice\n"
          "Exec="
        + execArgument(executable)
        + "\n"
          "Icon=veskaro-voice\n"
          "Terminal=false\n"
          "X-GNOME-Autostart-enabled=true\n";
}

LoginItemStatus XdgAutostart::status()
{
    std::string content;
    if (readWholeFile(entry_, content, entrySizeLimit) != ReadStatus::read)
        return LoginItemStatus::notRegistered;
    const Entry entry = readEntry(content);
    const bool ours = entry.exec && execProgram(*entry.exec) == executable_;
    const bool enabled = ours && entry.hidden != "true" && entry.gnomeEnabled != "false";
    return enabled ? LoginItemStatus::enabled : LoginItemStatus::notRegistered;
}

std::optional<std::string> XdgAutostart::registerMainApp()
{
    auto text = entryText(executable_);
    if (!text)
        return executable_.empty() ? std::string("アプリケーションの場所がわかりません。")
                                   : "アプリケーションの場所を自動起動の項目に書けません：" + executable_;
    if (int error = writeFileAtomically(entry_, *text, 0644))
        return description(entry_, error);
    return std::nullopt;
}

std::optional<std::string> XdgAutostart::unregisterMainApp()
{
    if (::unlink(entry_.c_str()) != 0) {
        const int error = errno;
        if (error != ENOENT)
            return description(entry_, error);
    }
    return std::nullopt;
}

} // namespace veskaro::platform::linux_impl
