#pragma once

#include <string>

namespace veskaro {

// A desktop notification, delivered at once. Callers pass the title "VESKARO Voice".
void notify(const std::string& title, const std::string& body);
// A named system sound, only while sounds are switched on; an unknown name plays nothing.
void playSound(const std::string& name);

} // namespace veskaro
