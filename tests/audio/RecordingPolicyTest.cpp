#include "audio/RecordingPolicy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace veskaro;

TEST(RecordingPolicy, AcceptsOneByteUpTo4500000)
{
    struct Case {
        std::size_t bytes;
        bool accepted;
    };
    for (auto [bytes, accepted] : { Case { 0, false }, Case { 1, true }, Case { 4'500'000, true },
             Case { 4'500'001, false }, Case { std::numeric_limits<std::size_t>::max(), false } })
        EXPECT_EQ(RecordingPolicy::accepts(bytes), accepted) << bytes;
    // The largest accepted recording fits the Base64 limit exactly.
    EXPECT_EQ((4'500'000 + 2) / 3 * 4, RecordingPolicy::maximumBase64Characters);
}

TEST(RecordingPolicy, RequestTimeoutIsHalfTheDurationPlus30KeptBetween60And300)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double duration;
        double timeout;
    };
    for (auto [duration, timeout] :
        { Case { 0, 60 }, Case { 10, 60 }, Case { 60, 60 }, Case { 90, 75 }, Case { 539, 299.5 }, Case { 540, 300 },
            Case { 600, 300 }, Case { -5, 60 }, Case { nan, 60 }, Case { infinity, 300 }, Case { -infinity, 60 } })
        EXPECT_DOUBLE_EQ(RecordingPolicy::requestTimeout(duration), timeout) << duration;
}
