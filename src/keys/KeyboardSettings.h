#pragma once

namespace veskaro::KeyboardSettings {

// Whether the system's globe (fn) key does nothing by itself. The Linux desktop has no such setting:
// fn is a key of our own choosing, so it never opens anything.
bool globeKeyDoesNothing();
// Opens the desktop's keyboard settings; silent when none can be opened.
void open();

} // namespace veskaro::KeyboardSettings
