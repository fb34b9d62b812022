#pragma once

#include "bar/VoiceHUDPhase.h"
#include "platform/Color.h"

#include <functional>
#include <string>
#include <vector>

namespace veskaro {

// The floating bar's observable state. Views subscribe with onChange and redraw.
class VoiceHUDModel {
public:
    VoiceHUDModel();

    VoiceHUDPhase phase = VoiceHUDPhase::idle;
    std::string message;
    std::string accessibilityText = "VESKARO Voice、待機中";
    std::vector<double> levels = std::vector<double>(9, 0.0);
    bool handsFree = false;
    bool isHovering = false;
    platform::Color tint { 0, 0, 0, 1 };
    double width = 88;
    double height = 30;
    std::string mode;
    bool attention = false;
    bool demo = false;

    std::function<void()> onStart;
    std::function<void()> onCancel;
    std::function<void()> onFinish;
    std::function<void()> onToggleMenu;
    std::function<void(const std::string& modeKey)> onSelectMode;

    // Called after a change the model's owner has made; subscribers redraw.
    std::function<void()> onChange;
    void changed() const
    {
        if (onChange)
            onChange();
    }
};

} // namespace veskaro
