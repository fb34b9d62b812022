#include "config/Modes.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iostream>

#ifndef VESKARO_DEFAULT_API_BASE
#define VESKARO_DEFAULT_API_BASE ""
#endif

namespace veskaro {

namespace {

std::string& apiBaseValue()
{
    static std::string value;
    return value;
}

std::vector<WritingMode>& modesValue()
{
    static std::vector<WritingMode> value;
    return value;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

bool isDecimalOctet(std::string_view part)
{
    if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0'))
        return false;
    unsigned value = 0;
    auto result = std::from_chars(part.data(), part.data() + part.size(), value);
    return result.ec == std::errc() && result.ptr == part.data() + part.size() && value <= 255;
}

bool isHostCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '[' || c == ']' || c == ':';
}

bool isPort(std::string_view port)
{
    if (port.empty() || port.size() > 5)
        return false;
    unsigned value = 0;
    auto result = std::from_chars(port.data(), port.data() + port.size(), value);
    return result.ec == std::errc() && result.ptr == port.data() + port.size() && value >= 1 && value <= 65535;
}

} // namespace

bool isLoopbackHost(std::string_view host)
{
    if (equalsIgnoringCase(host, "localhost") || host == "[::1]")
        return true;
    // A dotted quad whose first octet is 127.
    int parts = 0;
    std::size_t start = 0;
    while (true) {
        auto dot = host.find('.', start);
        auto part = host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!isDecimalOctet(part) || (parts == 0 && part != "127"))
            return false;
        ++parts;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return parts == 4;
}

const std::string& apiBase() { return apiBaseValue(); }
void setApiBase(std::string base) { apiBaseValue() = std::move(base); }

std::optional<std::string> acceptableApiBase(std::string_view url)
{
    // Visible ASCII only: no blanks, control or non-ASCII characters that could change the address.
    if (!std::all_of(url.begin(), url.end(), [](char c) { return c > 0x20 && c < 0x7f; }))
        return std::nullopt;
    auto schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos)
        return std::nullopt;
    auto scheme = url.substr(0, schemeEnd);
    bool https = equalsIgnoringCase(scheme, "https");
    if (!https && !equalsIgnoringCase(scheme, "http"))
        return std::nullopt;
    // Paths are appended to the base, so a query or fragment would swallow them.
    if (url.find_first_of("?#") != std::string_view::npos)
        return std::nullopt;

    auto rest = url.substr(schemeEnd + 3);
    auto authority = rest.substr(0, rest.find('/'));
    if (authority.find('@') != std::string_view::npos)
        return std::nullopt;
    std::string_view host = authority;
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        host = authority.substr(0, close + 1);
        auto after = authority.substr(close + 1);
        if (!after.empty() && (after.front() != ':' || !isPort(after.substr(1))))
            return std::nullopt;
    } else {
        auto colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            if (!isPort(authority.substr(colon + 1)))
                return std::nullopt;
        }
        if (host.find_first_of("[]") != std::string_view::npos)
            return std::nullopt;
    }
    if (host.empty() || !std::all_of(host.begin(), host.end(), isHostCharacter))
        return std::nullopt;
    if (!https && !isLoopbackHost(host))
        return std::nullopt;

    std::string base(url);
    while (base.size() > schemeEnd + 3 + authority.size() && base.back() == '/')
        base.pop_back();
    return base;
}

std::string configuredApiBase()
{
    if (const char* override = std::getenv("VESKARO_API_BASE"); override && *override) {
        if (auto accepted = acceptableApiBase(override))
            return *accepted;
        // The refused value is not echoed: it may carry something that should not end up in a log.
        std::cerr << "VESKARO Voice: VESKARO_API_BASE is ignored: it must be an https address (plain http "
                     "only to 127.0.0.1, ::1 or localhost), without user name, query or fragment.\n";
    }
    if (auto builtIn = acceptableApiBase(VESKARO_DEFAULT_API_BASE))
        return *builtIn;
    std::cerr << "VESKARO Voice: the built-in service address is not an https address; requests to the "
                 "service will fail.\n";
    return "";
}

const std::vector<WritingMode>& modes() { return modesValue(); }
void setModes(std::vector<WritingMode> table) { modesValue() = std::move(table); }

std::vector<WritingMode> defaultModes()
{
    return {
        { "plain", "そのまま" },
        { "mail", "メール" },
        { "chat", "チャット" },
        { "bullets", "箇条書き" },
        { "minutes", "議事録" },
    };
}

const std::string* modeLabel(const std::string& key)
{
    const auto& table = modes();
    auto found = std::find_if(table.begin(), table.end(), [&](const WritingMode& mode) { return mode.key == key; });
    return found == table.end() ? nullptr : &found->label;
}

} // namespace veskaro
