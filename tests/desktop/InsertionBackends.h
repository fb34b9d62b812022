#pragma once

#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/EwmhFrontmostApplication.h"
#include "platform/linux/LinuxSecureInput.h"
#include "platform/linux/X11Pasteboard.h"
#include "platform/linux/XTestKeyboardEvents.h"

namespace veskaro::desktoptest {

// The Linux backends text insertion reaches the desktop through, installed while this object lives:
// the insertion part of the platform object, for tests and benchmarks of the engine alone.
struct InsertionBackends {
    platform::linux_impl::EwmhFrontmostApplication frontmost;
    platform::ScopedInstall<platform::FrontmostApplication> frontmostInstalled { frontmost };
    platform::linux_impl::AtspiAccessibility accessibility { &frontmost };
    platform::ScopedInstall<platform::Accessibility> accessibilityInstalled { accessibility };
    platform::linux_impl::XTestKeyboardEvents keyboard;
    platform::ScopedInstall<platform::KeyboardEvents> keyboardInstalled { keyboard };
    platform::linux_impl::X11Pasteboard pasteboard;
    platform::ScopedInstall<platform::Pasteboard> pasteboardInstalled { pasteboard };
    platform::linux_impl::LinuxSecureInput secureInput { &accessibility };
    platform::ScopedInstall<platform::SecureInput> secureInputInstalled { secureInput };
};

} // namespace veskaro::desktoptest
