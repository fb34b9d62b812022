#include "platform/CodeSigning.h"

#include <string_view>

namespace veskaro::platform {

namespace {

// Reads a double-quoted text without quotes or backslashes inside.
bool readQuoted(std::string_view& rest, std::string& value)
{
    if (rest.empty() || rest.front() != '"')
        return false;
    auto close = rest.find('"', 1);
    if (close == std::string_view::npos)
        return false;
    value = std::string(rest.substr(1, close - 1));
    if (value.find('\\') != std::string::npos)
        return false;
    rest.remove_prefix(close + 1);
    return true;
}

bool readLiteral(std::string_view& rest, std::string_view literal)
{
    if (rest.substr(0, literal.size()) != literal)
        return false;
    rest.remove_prefix(literal.size());
    return true;
}

} // namespace

std::optional<CodeRequirement> CodeRequirement::parse(const std::string& text)
{
    std::string_view rest = text;
    CodeRequirement requirement;
    if (!readLiteral(rest, "anchor apple generic and identifier ") || !readQuoted(rest, requirement.identifier)
        || !readLiteral(rest, " and certificate leaf[subject.OU] = ") || !readQuoted(rest, requirement.teamIdentifier)
        || !rest.empty())
        return std::nullopt;
    return requirement;
}

} // namespace veskaro::platform
