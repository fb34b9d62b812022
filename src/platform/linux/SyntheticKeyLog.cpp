#include "platform/linux/SyntheticKeyLog.h"

namespace veskaro::platform::linux_impl {

void SyntheticKeyLog::forgetOld(std::chrono::steady_clock::time_point now)
{
    while (!entries_.empty() && now - entries_.front().at > memory)
        entries_.pop_front();
    while (!changes_.empty() && now - changes_.front().at > memory)
        changes_.pop_front();
}

void SyntheticKeyLog::note(std::uint8_t keycode, bool press)
{
    auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    forgetOld(now);
    entries_.push_back({ keycode, press, now });
}

bool SyntheticKeyLog::takeIfOurs(std::uint8_t keycode, bool press, bool fromXTest)
{
    if (!fromXTest)
        return false;
    std::lock_guard lock(mutex_);
    forgetOld(std::chrono::steady_clock::now());
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->keycode == keycode && it->press == press) {
            entries_.erase(it);
            return true;
        }
    }
    return temporary_.contains(keycode);
}

bool SyntheticKeyLog::isTemporaryKeycode(std::uint8_t keycode) const
{
    std::lock_guard lock(mutex_);
    return temporary_.contains(keycode);
}

void SyntheticKeyLog::setTemporaryKeycodes(std::set<std::uint8_t> keycodes)
{
    std::lock_guard lock(mutex_);
    temporary_ = std::move(keycodes);
}

void SyntheticKeyLog::noteKeymapChange(std::uint8_t first, std::uint8_t last)
{
    auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    forgetOld(now);
    changes_.push_back({ first, last, now });
}

bool SyntheticKeyLog::isOwnKeymapChange(std::uint8_t first, std::uint8_t last) const
{
    auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    for (const Change& change : changes_)
        if (change.first == first && change.last == last && now - change.at <= memory)
            return true;
    return false;
}

SyntheticKeyLog& syntheticKeyLog()
{
    static SyntheticKeyLog log;
    return log;
}

} // namespace veskaro::platform::linux_impl
