#pragma once

namespace veskaro::InputAccess {

// Whether the process is trusted for Accessibility; with prompt, the desktop is also asked to grant it.
bool isAccessibilityTrusted(bool prompt);
// The first call of the run asks for trust; every call opens the Accessibility settings.
void openAccessibilitySettings();
// Whether the request for trust has been made in this run.
bool prompted();

} // namespace veskaro::InputAccess
