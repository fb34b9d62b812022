#pragma once

#include "platform/SystemSounds.h"
#include "platform/linux/PulseConnection.h"

#include <optional>

namespace veskaro::platform::linux_impl {

// System sounds from the freedesktop sound theme, played by the sound server from its sample cache
// over the process's one connection (PulseConnection): the sounds are decoded once, on the
// connection's worker when the first one is asked for, and uploaded once per connection, so that
// playing is one request to an open connection and returns at once.
class PulseAudioSounds final : public SystemSounds {
public:
    PulseAudioSounds();
    ~PulseAudioSounds() override;
    // The first sound plays as soon as the sounds are ready (within a second). False also while the
    // server is away.
    bool play(const std::string& name) override;

    struct Cache;

private:
    std::shared_ptr<PulseConnection> connection_;
    std::shared_ptr<Cache> cache_;
    std::shared_ptr<PulseConnection::Listener> listener_;
};

// The theme's event id for a system sound name: "Tink" message-new-instant, "Pop" audio-volume-change,
// "Basso" dialog-error; none for other names.
std::optional<std::string> soundThemeId(const std::string& name);

// The file of a sound of the freedesktop theme: <dir>/sounds/freedesktop/stereo/<id>.oga (or .ogg,
// .wav) in the first of $XDG_DATA_HOME and $XDG_DATA_DIRS that has it.
std::optional<std::string> soundThemeFile(const std::string& id);

} // namespace veskaro::platform::linux_impl
