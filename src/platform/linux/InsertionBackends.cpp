#include "platform/linux/InsertionBackends.h"

namespace veskaro::platform::linux_impl {

InsertionBackends::InsertionBackends()
    : previousFrontmost_(Installed<FrontmostApplication>::set(&frontmost))
    , previousAccessibility_(Installed<Accessibility>::set(&accessibility))
    , previousKeyboard_(Installed<KeyboardEvents>::set(&keyboard))
    , previousPasteboard_(Installed<Pasteboard>::set(&pasteboard))
    , previousSecureInput_(Installed<SecureInput>::set(&secureInput))
{
}

InsertionBackends::~InsertionBackends()
{
    Installed<SecureInput>::set(previousSecureInput_);
    Installed<Pasteboard>::set(previousPasteboard_);
    Installed<KeyboardEvents>::set(previousKeyboard_);
    Installed<FrontmostApplication>::set(previousFrontmost_);
    Installed<Accessibility>::set(previousAccessibility_);
}

} // namespace veskaro::platform::linux_impl
