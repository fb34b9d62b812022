#pragma once

#include "insertion/DirectInputTypes.h"

#include <chrono>
#include <optional>
#include <string>

namespace veskaro::desktoptest {
class ChildProcess;
}

namespace veskaro::bench {

// 200 Japanese characters.
std::string japaneseText();

// Empties the GTK entry of `window` through the accessibility write and waits until the window says so.
bool clearField(desktoptest::ChildProcess& window);

// From the call to the verified outcome, inserting `text` into the focused field with the engine of
// this process: its own choice of path, or the one forced. Nothing when it was not inserted.
std::optional<double> timeInsertion(
    desktoptest::ChildProcess& window, const std::string& text, std::optional<DirectInputStrategy> forced);

// `xdotool type --delay 12` of the text: the time until it has sent every key (it does not look at
// the field), and how many characters the field then shows in place from the start.
struct XdotoolRun {
    double seconds = 0;
    std::size_t inPlace = 0;
};
std::optional<XdotoolRun> timeXdotool(desktoptest::ChildProcess& window, const std::string& text);

} // namespace veskaro::bench
