#include "config/Modes.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace veskaro;

TEST(Modes, TheBuiltInTableInMenuOrderAndLabelLookupByKey)
{
    setModes(defaultModes());
    std::vector<std::pair<std::string, std::string>> table;
    for (const auto& mode : modes())
        table.emplace_back(mode.key, mode.label);
    EXPECT_EQ(table,
        (std::vector<std::pair<std::string, std::string>> { { "plain", "そのまま" }, { "mail", "メール" },
            { "chat", "チャット" }, { "bullets", "箇条書き" }, { "minutes", "議事録" } }));
    ASSERT_NE(modeLabel("bullets"), nullptr);
    EXPECT_EQ(*modeLabel("bullets"), "箇条書き");
    EXPECT_EQ(modeLabel("poem"), nullptr);
    EXPECT_EQ(modeLabel("Plain"), nullptr);
}

TEST(ApiBase, OnlyHttpsOrLoopbackHttpIsAcceptedWithoutTrailingSlash)
{
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        { "https://api.example.com", "https://api.example.com" },
        { "https://api.example.com/", "https://api.example.com" },
        { "https://api.example.com/v1//", "https://api.example.com/v1" },
        { "HTTPS://api.example.com:8443/base", "HTTPS://api.example.com:8443/base" },
        { "https://[2001:db8::1]:443", "https://[2001:db8::1]:443" },
        { "http://127.0.0.1:8080/", "http://127.0.0.1:8080" },
        { "http://127.255.0.9", "http://127.255.0.9" },
        { "http://localhost:9000", "http://localhost:9000" },
        { "http://LocalHost", "http://LocalHost" },
        { "http://[::1]:8080", "http://[::1]:8080" },
        { "http://api.example.com", std::nullopt },
        { "http://10.0.0.1", std::nullopt },
        { "http://128.0.0.1", std::nullopt },
        { "http://127.0.0.1.example.com", std::nullopt },
        { "http://127.1", std::nullopt },
        { "http://localhost.example.com", std::nullopt },
        { "http://localhost@example.com", std::nullopt },
        { "https://user:secret@api.example.com", std::nullopt },
        { "https://api.example.com/?x=1", std::nullopt },
        { "https://api.example.com/#top", std::nullopt },
        { "https://api.example.com/a b", std::nullopt },
        { "https://api.example.com\n", std::nullopt },
        { "https://", std::nullopt },
        { "https:///path", std::nullopt },
        { "https://host:0", std::nullopt },
        { "https://host:99999", std::nullopt },
        { "https://host:", std::nullopt },
        { "ftp://api.example.com", std::nullopt },
        { "api.example.com", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(acceptableApiBase(url), expected) << url;
}

TEST(ApiBase, TheEnvironmentOverridesTheBuiltInDefaultOnlyWhenAcceptable)
{
    unsetenv("VESKARO_API_BASE");
    const std::string builtIn = configuredApiBase();
    EXPECT_TRUE(acceptableApiBase(builtIn).has_value());

    setenv("VESKARO_API_BASE", "http://127.0.0.1:5001/", 1);
    EXPECT_EQ(configuredApiBase(), "http://127.0.0.1:5001");

    setenv("VESKARO_API_BASE", "http://dictation.example.com", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(configuredApiBase(), builtIn);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("VESKARO_API_BASE is ignored"), std::string::npos);
    unsetenv("VESKARO_API_BASE");
}
