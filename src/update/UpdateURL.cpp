#include "update/UpdateURL.h"

#include <algorithm>

namespace veskaro {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hexValue(char c) { return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

// The characters a URL may hold as they stand (RFC 3986: unreserved, reserved and "%").
bool isURLCharacter(char c)
{
    static constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=%";
    return isAlpha(c) || isDigit(c) || allowed.find(c) != std::string_view::npos;
}

std::optional<std::string> percentDecoded(std::string_view text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))
            return std::nullopt;
        decoded += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
        i += 2;
    }
    return decoded;
}

} // namespace

std::optional<UpdateURL> UpdateURL::parse(std::string_view text)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), isURLCharacter))
        return std::nullopt;
    UpdateURL url;
    url.text = std::string(text);
    std::string_view rest = text;

    // A scheme is letters, digits, "+", "-", "." after a first letter, ended by ":".
    auto colon = rest.find(':');
    auto firstDelimiter = rest.find_first_of("/?#");
    if (colon != std::string_view::npos && colon > 0
        && (firstDelimiter == std::string_view::npos || colon < firstDelimiter) && isAlpha(rest[0])
        && std::all_of(rest.begin(), rest.begin() + colon,
            [](char c) { return isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.'; })) {
        url.scheme = std::string(rest.substr(0, colon));
        rest.remove_prefix(colon + 1);
    }

    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        auto end = rest.find_first_of("/?#");
        std::string_view authority = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
        auto at = authority.rfind('@');
        if (at != std::string_view::npos)
            authority.remove_prefix(at + 1);
        std::string_view host = authority;
        std::string_view port;
        if (!authority.empty() && authority.front() == '[') {
            auto close = authority.find(']');
            if (close == std::string_view::npos)
                return std::nullopt;
            host = authority.substr(0, close + 1);
            auto after = authority.substr(close + 1);
            if (!after.empty()) {
                if (after.front() != ':')
                    return std::nullopt;
                port = after.substr(1);
            }
        } else if (auto portColon = authority.find(':'); portColon != std::string_view::npos) {
            host = authority.substr(0, portColon);
            port = authority.substr(portColon + 1);
        }
        if (host.find_first_of("[]") != std::string_view::npos && host.front() != '[')
            return std::nullopt;
        if (!std::all_of(port.begin(), port.end(), isDigit))
            return std::nullopt;
        auto decodedHost = percentDecoded(host);
        if (!decodedHost)
            return std::nullopt;
        if (!decodedHost->empty())
            url.host = *decodedHost;
    }

    auto pathEnd = rest.find_first_of("?#");
    auto path = percentDecoded(rest.substr(0, pathEnd));
    if (!path)
        return std::nullopt;
    // What follows must still hold well-formed escapes.
    if (pathEnd != std::string_view::npos && !percentDecoded(rest.substr(pathEnd + 1)))
        return std::nullopt;
    if (rest.find('#') != rest.rfind('#'))
        return std::nullopt;
    url.path = *path;
    return url;
}

std::string UpdateURL::pathExtension() const
{
    std::string_view trimmed = path;
    while (!trimmed.empty() && trimmed.back() == '/')
        trimmed.remove_suffix(1);
    auto slash = trimmed.rfind('/');
    std::string_view last = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
    auto dot = last.rfind('.');
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return std::string(last.substr(dot + 1));
}

} // namespace veskaro
