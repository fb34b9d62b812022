#pragma once

#include "bar/VoiceHUDAnimation.h"
#include "bar/VoiceHUDPhase.h"
#include "platform/Color.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace veskaro {

// The published fields of the bar's model.
enum class VoiceHUDField {
    phase,
    message,
    accessibilityText,
    levels,
    handsFree,
    isHovering,
    tint,
    width,
    height,
    mode,
    attention,
};

// Everything the bar view shows, and the callbacks of its buttons. Writing a published field with a new
// value tells every observer which field changed, after the change; writes that keep the value tell
// nobody. Changes made inside withAnimation carry that animation to the observers (the view moves to
// them along it). Main thread only.
class VoiceHUDModel {
public:
    // Reads the stored writing mode once.
    VoiceHUDModel();
    VoiceHUDModel(const VoiceHUDModel&) = delete;
    VoiceHUDModel& operator=(const VoiceHUDModel&) = delete;

    VoiceHUDPhase phase() const { return phase_; }
    void setPhase(VoiceHUDPhase phase);
    const std::string& message() const { return message_; }
    void setMessage(const std::string& message);
    const std::string& accessibilityText() const { return accessibilityText_; }
    void setAccessibilityText(const std::string& text);
    // Input levels from 0 to 1, oldest first; nine of them unless a caller writes another count.
    const std::vector<double>& levels() const { return levels_; }
    void setLevels(const std::vector<double>& levels);
    bool handsFree() const { return handsFree_; }
    void setHandsFree(bool handsFree);
    bool isHovering() const { return isHovering_; }
    void setIsHovering(bool hovering);
    platform::Color tint() const { return tint_; }
    void setTint(platform::Color tint);
    double width() const { return width_; }
    void setWidth(double width);
    double height() const { return height_; }
    void setHeight(double height);
    // A writing-mode key; one outside the table marks no row of the menu.
    const std::string& mode() const { return mode_; }
    void setMode(const std::string& mode);
    bool attention() const { return attention_; }
    void setAttention(bool attention);

    static constexpr std::size_t levelCount = 9;
    static std::vector<double> silentLevels() { return std::vector<double>(levelCount, 0.0); }

    // Plain fields: changing them tells nobody. A demonstration's model paints the light bar plain white.
    bool demo = false;
    std::function<void()> onStart; // the start strip
    std::function<void()> onCancel; // ✕
    std::function<void()> onFinish; // ↑
    std::function<void()> onToggleMenu; // the gear
    std::function<void(const std::string& modeKey)> onSelectMode; // a row of the writing-mode menu

    using Observer = std::function<void(VoiceHUDField)>;
    // Ends the observation when it goes; safe to outlive the model.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        ~Subscription();
        void reset();

    private:
        friend class VoiceHUDModel;
        struct Observers;
        Subscription(std::weak_ptr<Observers> observers, std::uint64_t id);
        std::weak_ptr<Observers> observers_;
        std::uint64_t id_ = 0;
    };
    [[nodiscard]] Subscription observe(Observer observer) const;

    // Runs `changes`; the observers told about them read `animation()` as the given animation.
    void withAnimation(const VoiceHUDAnimation& animation, const std::function<void()>& changes);
    // The animation of the change being told; none outside withAnimation.
    const VoiceHUDAnimation& animation() const { return animation_; }

private:
    template <class T> void assign(T& field, const T& value, VoiceHUDField which);
    void notify(VoiceHUDField field);

    VoiceHUDPhase phase_ = VoiceHUDPhase::idle;
    std::string message_;
    std::string accessibilityText_ = "VESKARO Voice、待機中";
    std::vector<double> levels_ = silentLevels();
    bool handsFree_ = false;
    bool isHovering_ = false;
    platform::Color tint_ { 0, 0, 0, 1 };
    double width_ = 88;
    double height_ = 30;
    std::string mode_;
    bool attention_ = false;
    VoiceHUDAnimation animation_;
    std::shared_ptr<Subscription::Observers> observers_;
};

} // namespace veskaro
