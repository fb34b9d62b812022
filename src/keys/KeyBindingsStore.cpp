#include "config/ConfigStore.h"
#include "keys/KeyBindings.h"

namespace veskaro::ConfigStore {

KeyBindings keyBindings() { return KeyBindings::load(keyBindingsData()); }

void setKeyBindings(const KeyBindings& bindings) { setKeyBindingsData(bindings.encoded()); }

} // namespace veskaro::ConfigStore
