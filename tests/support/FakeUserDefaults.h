#pragma once

#include "platform/UserDefaults.h"

#include <map>
#include <mutex>

namespace veskaro::test {

// User defaults in memory. Tests may put values of any kind under any key, and make writes fail.
class FakeUserDefaults final : public platform::UserDefaults {
public:
    std::optional<platform::DefaultsValue> object(const std::string& key) const override;
    bool setObject(const std::string& key, const platform::DefaultsValue& value) override;
    bool removeObject(const std::string& key) override;

    bool contains(const std::string& key) const;
    std::size_t size() const;
    // While set, writes change the values but report that nothing was stored durably.
    void setWritesFail(bool fail);

private:
    mutable std::mutex mutex_;
    std::map<std::string, platform::DefaultsValue> values_;
    bool writesFail_ = false;
};

} // namespace veskaro::test
