#include "config/ConfigStore.h"
#include "keys/KeyBindings.h"

namespace veskaro::ConfigStore {

KeyBindings keyBindings()
{
    auto data = keyBindingsData();
    if (!data)
        return KeyBindings::load(std::nullopt);
    return KeyBindings::load(std::string(data->begin(), data->end()));
}

bool setKeyBindings(const KeyBindings& bindings)
{
    std::string json = bindings.encoded();
    return setKeyBindingsData(std::vector<std::uint8_t>(json.begin(), json.end()));
}

} // namespace veskaro::ConfigStore
