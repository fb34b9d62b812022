#include "support/FakeUserDefaults.h"

namespace veskaro::test {

std::optional<platform::DefaultsValue> FakeUserDefaults::object(const std::string& key) const
{
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

bool FakeUserDefaults::setObject(const std::string& key, const platform::DefaultsValue& value)
{
    if (!platform::isStorable(value))
        return false;
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(key, value);
    return !writesFail_;
}

bool FakeUserDefaults::removeObject(const std::string& key)
{
    std::lock_guard lock(mutex_);
    values_.erase(key);
    return !writesFail_;
}

bool FakeUserDefaults::contains(const std::string& key) const
{
    std::lock_guard lock(mutex_);
    return values_.contains(key);
}

std::size_t FakeUserDefaults::size() const
{
    std::lock_guard lock(mutex_);
    return values_.size();
}

void FakeUserDefaults::setWritesFail(bool fail)
{
    std::lock_guard lock(mutex_);
    writesFail_ = fail;
}

} // namespace veskaro::test
