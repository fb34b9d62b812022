#pragma once

#include "platform/CredentialStore.h"

#include <mutex>

namespace veskaro::platform::linux_impl {

// The device token in the Secret Service (libsecret), as one item of our own schema in the default
// collection. When no Secret Service answers, the token is kept in memory for the rest of the run and
// never written to disk.
class SecretCredentialStore final : public CredentialStore {
public:
    std::optional<std::string> deviceToken() override;
    CredentialWrite setDeviceToken(const std::string& token) override;
    bool removeDeviceToken() override;

    // True once the Secret Service failed and the token lives in memory.
    bool inMemoryOnly() const;

private:
    // With the lock held: true when the token lives in memory (also when libsecret cannot be loaded).
    bool keptInMemory();
    void fallBackToMemory(const char* reason);

    mutable std::mutex mutex_;
    bool memoryOnly_ = false;
    std::optional<std::string> memory_;
};

} // namespace veskaro::platform::linux_impl
