#pragma once

#include "keys/KeyAction.h"
#include "platform/RandomUuid.h"

#include <optional>
#include <string>

namespace veskaro {

// What one opening of the key recorder records: a key for the action, replacing the combination at
// `index`, or added when there is no index.
struct VoiceSettingsKeyCaptureRequest {
    std::string id; // a fresh UUID for every request: a new request is a new recorder, even for one key
    KeyAction action = KeyAction::activate;
    std::optional<int> index;

    static VoiceSettingsKeyCaptureRequest make(KeyAction action, std::optional<int> index)
    {
        return { platform::randomUuid(), action, index };
    }
    bool operator==(const VoiceSettingsKeyCaptureRequest& other) const
    {
        return id == other.id && action == other.action && index == other.index;
    }
};

} // namespace veskaro
