#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veskaro {

// The pieces of an absolute or relative URL that the updater reads. Text that is no URL (blanks,
// control or non-ASCII characters, a malformed authority or percent escape) gives none.
struct UpdateURL {
    std::string text;
    std::optional<std::string> scheme;
    // Without user info and port; IPv6 literals keep their brackets.
    std::optional<std::string> host;
    // Percent-decoded.
    std::string path;

    static std::optional<UpdateURL> parse(std::string_view text);
    // The text after the last "." of the last path component, or empty when there is none.
    std::string pathExtension() const;

    bool operator==(const UpdateURL& other) const { return text == other.text; }
};

} // namespace veskaro
