#include "platform/linux/SecretCredentialStore.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace veskaro;
using platform::CredentialWrite;
using platform::linux_impl::SecretCredentialStore;

// With no session bus to reach, no Secret Service answers: the token lives in memory for the run.
TEST(SecretCredentialStore, WithoutASecretServiceTheTokenIsKeptInMemoryForTheRun)
{
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/veskaro-test-bus", 1);
    unsetenv("DISPLAY");
    SecretCredentialStore store;
    testing::internal::CaptureStderr();
    EXPECT_EQ(store.deviceToken(), std::nullopt);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("kept for this run only"), std::string::npos);
    EXPECT_TRUE(store.inMemoryOnly());

    EXPECT_EQ(store.setDeviceToken("tok-123"), CredentialWrite::keptForThisRun);
    EXPECT_EQ(store.deviceToken(), "tok-123");
    EXPECT_TRUE(store.removeDeviceToken());
    EXPECT_EQ(store.deviceToken(), std::nullopt);
}
