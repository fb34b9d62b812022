#include "bar/VoiceHUDModel.h"

#include "config/ConfigStore.h"

#include <utility>

namespace veskaro {

struct VoiceHUDModel::Subscription::Observers {
    std::map<std::uint64_t, Observer> byId;
    std::uint64_t next = 1;
};

VoiceHUDModel::Subscription::Subscription(std::weak_ptr<Observers> observers, std::uint64_t id)
    : observers_(std::move(observers))
    , id_(id)
{
}

VoiceHUDModel::Subscription::Subscription(Subscription&& other) noexcept
    : observers_(std::move(other.observers_))
    , id_(std::exchange(other.id_, 0))
{
}

VoiceHUDModel::Subscription& VoiceHUDModel::Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        reset();
        observers_ = std::move(other.observers_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

VoiceHUDModel::Subscription::~Subscription() { reset(); }

void VoiceHUDModel::Subscription::reset()
{
    if (auto observers = observers_.lock())
        observers->byId.erase(id_);
    observers_.reset();
    id_ = 0;
}

VoiceHUDModel::VoiceHUDModel()
    : mode_(ConfigStore::mode())
    , observers_(std::make_shared<Subscription::Observers>())
{
}

VoiceHUDModel::Subscription VoiceHUDModel::observe(Observer observer) const
{
    const std::uint64_t id = observers_->next++;
    observers_->byId.emplace(id, std::move(observer));
    return Subscription(observers_, id);
}

void VoiceHUDModel::withAnimation(const VoiceHUDAnimation& animation, const std::function<void()>& changes)
{
    const VoiceHUDAnimation outer = std::exchange(animation_, animation);
    changes();
    animation_ = outer;
}

void VoiceHUDModel::notify(VoiceHUDField field)
{
    // Observers may end their own or another observation while they are told.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, observer] : observers_->byId)
        ids.push_back(id);
    auto observers = observers_;
    for (std::uint64_t id : ids) {
        auto found = observers->byId.find(id);
        if (found == observers->byId.end())
            continue;
        Observer observer = found->second;
        observer(field);
    }
}

template <class T> void VoiceHUDModel::assign(T& field, const T& value, VoiceHUDField which)
{
    if (field == value)
        return;
    field = value;
    notify(which);
}

void VoiceHUDModel::setPhase(VoiceHUDPhase phase) { assign(phase_, phase, VoiceHUDField::phase); }
void VoiceHUDModel::setMessage(const std::string& message) { assign(message_, message, VoiceHUDField::message); }
void VoiceHUDModel::setAccessibilityText(const std::string& text)
{
    assign(accessibilityText_, text, VoiceHUDField::accessibilityText);
}
void VoiceHUDModel::setLevels(const std::vector<double>& levels) { assign(levels_, levels, VoiceHUDField::levels); }
void VoiceHUDModel::setHandsFree(bool handsFree) { assign(handsFree_, handsFree, VoiceHUDField::handsFree); }
void VoiceHUDModel::setIsHovering(bool hovering) { assign(isHovering_, hovering, VoiceHUDField::isHovering); }
void VoiceHUDModel::setTint(platform::Color tint) { assign(tint_, tint, VoiceHUDField::tint); }
void VoiceHUDModel::setWidth(double width) { assign(width_, width, VoiceHUDField::width); }
void VoiceHUDModel::setHeight(double height) { assign(height_, height, VoiceHUDField::height); }
void VoiceHUDModel::setMode(const std::string& mode) { assign(mode_, mode, VoiceHUDField::mode); }
void VoiceHUDModel::setAttention(bool attention) { assign(attention_, attention, VoiceHUDField::attention); }

} // namespace veskaro
