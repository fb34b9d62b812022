#include "app/LaunchOptions.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace veskaro;

TEST(LaunchOptions, TheArgumentAfterAFlagIsTheOneRightAfterItsFirstOccurrence)
{
    std::vector<std::string> args { "/usr/bin/veskaro-voice", "--ui-preview", "--onboarding", "keys", "--onboarding",
        "done", "--freeze" };
    EXPECT_EQ(argumentAfter(args, "--onboarding"), "keys");
    EXPECT_EQ(argumentAfter(args, "--freeze"), std::nullopt) << "last argument";
    EXPECT_EQ(argumentAfter(args, "--demo"), std::nullopt);
    EXPECT_EQ(argumentAfter(args, "/usr/bin/veskaro-voice"), "--ui-preview") << "the path takes part";
    EXPECT_EQ(argumentAfter(args, "--Onboarding"), std::nullopt) << "exact equality";
}

TEST(LaunchOptions, NumbersParseOnlyAsAWholeAndOnlyWhenFinite)
{
    struct Case {
        const char* text;
        std::optional<double> decimal;
        std::optional<int> integer;
    };
    const Case cases[] = {
        { "1.5", 1.5, std::nullopt },
        { "0", 0.0, 0 },
        { "+2", 2.0, 2 },
        { "-1", -1.0, -1 },
        { "1e2", 100.0, std::nullopt },
        { "", std::nullopt, std::nullopt },
        { " 1", std::nullopt, std::nullopt },
        { "1 ", std::nullopt, std::nullopt },
        { "1.5s", std::nullopt, std::nullopt },
        { "+", std::nullopt, std::nullopt },
        { "+-1", std::nullopt, std::nullopt },
        { "nan", std::nullopt, std::nullopt },
        { "inf", std::nullopt, std::nullopt },
        { "-infinity", std::nullopt, std::nullopt },
        { "1e400", std::nullopt, std::nullopt },
        { "99999999999", 99999999999.0, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseDecimal(c.text), c.decimal);
        EXPECT_EQ(parseInteger(c.text), c.integer);
    }
}
