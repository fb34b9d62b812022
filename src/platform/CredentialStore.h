#pragma once

#include "platform/Installed.h"

#include <optional>
#include <string>

namespace veskaro::platform {

enum class CredentialWrite {
    refused, // nothing was stored; what was there before is unchanged
    keptForThisRun, // no durable store answers: the token lives in memory until the process ends
    stored, // stored durably
};

// The platform's credential store, holding one item: the device token. Never writes it in the clear.
// Usable from any thread; calls may block briefly on the store's service.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // The stored token; none when there is none or the store cannot be read.
    virtual std::optional<std::string> deviceToken() = 0;
    virtual CredentialWrite setDeviceToken(const std::string& token) = 0;
    // False when the store refused; a token may then still be stored.
    virtual bool removeDeviceToken() = 0;
};

inline CredentialStore& credentialStore() { return Installed<CredentialStore>::get(); }

} // namespace veskaro::platform
