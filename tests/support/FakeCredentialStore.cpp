#include "support/FakeCredentialStore.h"

namespace veskaro::test {

std::optional<std::string> FakeCredentialStore::deviceToken()
{
    std::lock_guard lock(mutex_);
    return token_;
}

platform::CredentialWrite FakeCredentialStore::setDeviceToken(const std::string& token)
{
    std::lock_guard lock(mutex_);
    ++writes_;
    if (answer_ != platform::CredentialWrite::refused)
        token_ = token;
    return answer_;
}

bool FakeCredentialStore::removeDeviceToken()
{
    std::lock_guard lock(mutex_);
    if (answer_ == platform::CredentialWrite::refused)
        return false;
    token_.reset();
    return true;
}

void FakeCredentialStore::setWriteAnswer(platform::CredentialWrite answer)
{
    std::lock_guard lock(mutex_);
    answer_ = answer;
}

void FakeCredentialStore::preload(std::optional<std::string> token)
{
    std::lock_guard lock(mutex_);
    token_ = std::move(token);
}

int FakeCredentialStore::writeCount() const
{
    std::lock_guard lock(mutex_);
    return writes_;
}

} // namespace veskaro::test
