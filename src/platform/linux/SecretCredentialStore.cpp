#include "platform/linux/SecretCredentialStore.h"

// GLib's headers name a field `signals`, which Qt's headers define away: they come first.
#include <libsecret/secret.h>

#include "platform/linux/CHandle.h"
#include "platform/linux/Logging.h"
#include "platform/linux/RuntimeLibrary.h"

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

// libsecret, loaded when the token is first asked for (see RuntimeLibrary): the start does not wait
// for it and the libraries it brings.
struct SecretLibrary {
    decltype(&::secret_password_lookup_sync) lookup = nullptr;
    decltype(&::secret_password_store_sync) store = nullptr;
    decltype(&::secret_password_clear_sync) clear = nullptr;
    decltype(&::secret_password_free) free = nullptr;
};

// Null when libsecret cannot be loaded.
const SecretLibrary* secretLibrary()
{
    static const SecretLibrary* loaded = [] {
        static RuntimeLibrary library({ "libsecret-1.so.0" }, logDBus);
        static SecretLibrary functions;
        library.resolve(functions.lookup, "secret_password_lookup_sync");
        library.resolve(functions.store, "secret_password_store_sync");
        library.resolve(functions.clear, "secret_password_clear_sync");
        library.resolve(functions.free, "secret_password_free");
        return library.ok() ? &functions : nullptr;
    }();
    return loaded;
}

using ErrorPtr = CHandle<GError, g_error_free>;
// Wipes the secret before freeing it.
void freeSecret(gchar* secret) { secretLibrary()->free(secret); }
using SecretPtr = CHandle<gchar, freeSecret>;

} // namespace

std::optional<std::string> SecretCredentialStore::deviceToken()
{
    std::lock_guard lock(mutex_);
    if (keptInMemory())
        return memory_;
    GError* raw = nullptr;
    SecretPtr secret(secretLibrary()->lookup(&tokenSchema(), nullptr, &raw, "account", account, nullptr));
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
    if (!keptInMemory()) {
        GError* raw = nullptr;
        gboolean stored = secretLibrary()->store(&tokenSchema(), SECRET_COLLECTION_DEFAULT, itemLabel, token.c_str(),
            nullptr, &raw, "account", account, nullptr);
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
    if (keptInMemory())
        return true;
    GError* raw = nullptr;
    secretLibrary()->clear(&tokenSchema(), nullptr, &raw, "account", account, nullptr);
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

bool SecretCredentialStore::keptInMemory()
{
    if (!memoryOnly_ && !secretLibrary())
        fallBackToMemory("libsecret cannot be loaded");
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
