#pragma once

#include <string>
#include <vector>

namespace veskaro {

struct WritingMode {
    std::string key;
    std::string label;
};

// The service base URL, without a trailing slash. Set once by main before anything else runs.
const std::string& apiBase();
void setApiBase(std::string base);

// The writing modes in menu order. Set once by main.
const std::vector<WritingMode>& modes();
void setModes(std::vector<WritingMode> table);
// The built-in table: plain, mail, chat, bullets, minutes.
std::vector<WritingMode> defaultModes();
// The label of a mode key, or none when the key is not in the table.
const std::string* modeLabel(const std::string& key);

} // namespace veskaro
