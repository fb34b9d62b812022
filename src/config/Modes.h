#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veskaro {

struct WritingMode {
    std::string key;
    std::string label;
};

// The service base URL, without a trailing slash. Set once by main before anything else runs.
const std::string& apiBase();
void setApiBase(std::string base);
// The base URL the process uses: the build's default, or VESKARO_API_BASE from the environment when that
// is acceptable. A refused override is told on stderr and the default is used.
std::string configuredApiBase();
// The URL without trailing slashes when it can serve as the base URL: https to any host, plain http only
// to the loopback host (127.0.0.0/8, ::1, localhost); no user name, query or fragment. Else none.
std::optional<std::string> acceptableApiBase(std::string_view url);
// 127.0.0.0/8 as a dotted quad, [::1] or localhost (in any case).
bool isLoopbackHost(std::string_view host);

// The writing modes in menu order. Set once by main.
const std::vector<WritingMode>& modes();
void setModes(std::vector<WritingMode> table);
// The built-in table: plain, mail, chat, bullets, minutes.
std::vector<WritingMode> defaultModes();
// The label of a mode key, or none when the key is not in the table.
const std::string* modeLabel(const std::string& key);

} // namespace veskaro
