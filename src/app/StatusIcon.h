#pragma once

#include "platform/Color.h"
#include "platform/Dispatch.h"

#include <optional>
#include <string>

namespace veskaro {

// The states of the status icon.
enum class RecState { idle, recording, processing, success };

// The status item's image: one symbol per state, and the pulse while recording. Shows nothing until
// attached to a status item (a preview launch has none). Main thread only.
class StatusIcon {
public:
    static constexpr double pulseInterval = 0.55;

    StatusIcon() = default;
    ~StatusIcon();
    StatusIcon(const StatusIcon&) = delete;
    StatusIcon& operator=(const StatusIcon&) = delete;

    void attach() { attached_ = true; }
    // Every change first stops the pulse.
    void update(RecState state);

private:
    void set(const std::string& symbolName, std::optional<platform::Color> tint, bool isTemplate);
    void pulse();
    void stopPulse();

    bool attached_ = false;
    platform::WorkItemPtr pulseTimer;
    bool pulseOn = false;
};

} // namespace veskaro
