#include "platform/linux/SecretCredentialStore.h"

#include "platform/linux/CHandle.h"

#include <libsecret/secret.h>

#include <iostream>
#include <memory>

namespace veskaro::platform::linux_impl {

namespace {

const SecretSchema& tokenSchema()
{
    static const SecretSchema schema = {
        "app.veskaro.Voice.DeviceToken",
        SECRET_SCHEMA_NONE,
        { { "account", SECRET_SCHEMA_ATTRIBUTE_STRING }, { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING } },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return schema;
}

constexpr const char* account = "device_token";
constexpr const char* itemLabel = "VESKARO Voice device token";

using ErrorPtr = CHandle<GError, g_error_free>;
// Wipes the secret before freeing it.
using SecretPtr = CHandle<gchar, secret_password_free>;

} // namespace

std::optional<std::string> SecretCredentialStore::deviceToken()
{
    std::lock_guard lock(mutex_);
    if (memoryOnly_)
        return memory_;
    GError* raw = nullptr;
    SecretPtr secret(secret_password_lookup_sync(&tokenSchema(), nullptr, &raw, "account", account, nullptr));
    ErrorPtr error(raw);
    if (error) {
        fallBackToMemory(error->message);
        return memory_;
    }
    // The last answer is remembered so that a Secret Service that goes away later loses nothing.
    memory_ = secret ? std::optional<std::string>(secret.get()) : std::nullopt;
    return memory_;
}

CredentialWrite SecretCredentialStore::setDeviceToken(const std::string& token)
{
    std::lock_guard lock(mutex_);
    if (!memoryOnly_) {
        GError* raw = nullptr;
        gboolean stored = secret_password_store_sync(&tokenSchema(), SECRET_COLLECTION_DEFAULT, itemLabel,
            token.c_str(), nullptr, &raw, "account", account, nullptr);
        ErrorPtr error(raw);
        if (stored && !error) {
            memory_ = token;
            return CredentialWrite::stored;
        }
        fallBackToMemory(error ? error->message : "the item was not stored");
    }
    memory_ = token;
    return CredentialWrite::keptForThisRun;
}

bool SecretCredentialStore::removeDeviceToken()
{
    std::lock_guard lock(mutex_);
    memory_.reset();
    if (memoryOnly_)
        return true;
    GError* raw = nullptr;
    secret_password_clear_sync(&tokenSchema(), nullptr, &raw, "account", account, nullptr);
    ErrorPtr error(raw);
    if (!error)
        return true;
    fallBackToMemory(error->message);
    return false;
}

bool SecretCredentialStore::inMemoryOnly() const
{
    std::lock_guard lock(mutex_);
    return memoryOnly_;
}

void SecretCredentialStore::fallBackToMemory(const char* reason)
{
    // From now on every call stays in memory, so the token never lives in two places.
    memoryOnly_ = true;
    std::cerr << "VESKARO Voice: no Secret Service answered (" << (reason ? reason : "unknown error")
              << "); the device token is kept for this run only.\n";
}

} // namespace veskaro::platform::linux_impl
