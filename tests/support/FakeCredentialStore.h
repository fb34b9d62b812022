#pragma once

#include "platform/CredentialStore.h"

#include <mutex>

namespace veskaro::test {

// A credential store in memory. Tests choose how a write answers (stored, kept for this run, refused).
class FakeCredentialStore final : public platform::CredentialStore {
public:
    std::optional<std::string> deviceToken() override;
    platform::CredentialWrite setDeviceToken(const std::string& token) override;
    bool removeDeviceToken() override;

    // What writes answer; a refused write changes nothing. Default: stored.
    void setWriteAnswer(platform::CredentialWrite answer);
    // Puts a token in place without going through a write (a token stored by an earlier run).
    void preload(std::optional<std::string> token);
    int writeCount() const;

private:
    mutable std::mutex mutex_;
    std::optional<std::string> token_;
    platform::CredentialWrite answer_ = platform::CredentialWrite::stored;
    int writes_ = 0;
};

} // namespace veskaro::test
