#include "bar/VoiceHUDModel.h"

#include "config/ConfigStore.h"

namespace veskaro {

VoiceHUDModel::VoiceHUDModel()
    : mode(ConfigStore::mode())
{
}

} // namespace veskaro
