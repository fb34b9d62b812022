// The configuration values the service client reads, held in memory for these tests. Weak, so that
// the configuration store's own definitions take over once they are linked in.
#include "config/ConfigStore.h"
#include "config/Modes.h"

#include <mutex>

namespace veskaro {

namespace {
std::mutex mutex;
std::optional<std::string> token;
std::string base;
} // namespace

[[gnu::weak]] std::optional<std::string> ConfigStore::deviceToken()
{
    std::lock_guard lock(mutex);
    return token;
}

[[gnu::weak]] void ConfigStore::setDeviceToken(const std::optional<std::string>& value)
{
    std::lock_guard lock(mutex);
    token = value;
}

[[gnu::weak]] const std::string& apiBase() { return base; }

[[gnu::weak]] void setApiBase(std::string value) { base = std::move(value); }

} // namespace veskaro
