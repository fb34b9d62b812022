#include "platform/linux/SyntheticKeyLog.h"

namespace veskaro::platform::linux_impl {

void SyntheticKeyLog::forgetOld(std::chrono::steady_clock::time_point now)
{
    while (!entries_.empty() && now - entries_.front().at > memory)
        entries_.pop_front();
}

void SyntheticKeyLog::note(std::uint8_t keycode, bool press)
{
    auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    forgetOld(now);
    entries_.push_back({ keycode, press, now });
}

bool SyntheticKeyLog::takeIfOurs(std::uint8_t keycode, bool press)
{
    std::lock_guard lock(mutex_);
    forgetOld(std::chrono::steady_clock::now());
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->keycode == keycode && it->press == press) {
            entries_.erase(it);
            return true;
        }
    }
    return false;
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

SyntheticKeyLog& syntheticKeyLog()
{
    static SyntheticKeyLog log;
    return log;
}

} // namespace veskaro::platform::linux_impl
