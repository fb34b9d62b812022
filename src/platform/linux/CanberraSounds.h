#pragma once

#include "platform/SystemSounds.h"

#include <optional>

struct ca_context;

namespace veskaro::platform::linux_impl {

// System sounds from the freedesktop sound theme through libcanberra. The context is opened on the
// first sound; playing returns at once.
class CanberraSounds final : public SystemSounds {
public:
    CanberraSounds();
    ~CanberraSounds() override;
    bool play(const std::string& name) override;

private:
    ca_context* context_ = nullptr;
    bool opened_ = false;
};

// The theme's event id for a system sound name: "Tink" message-new-instant, "Pop" audio-volume-change,
// "Basso" dialog-error; none for other names.
std::optional<std::string> soundThemeId(const std::string& name);

} // namespace veskaro::platform::linux_impl
