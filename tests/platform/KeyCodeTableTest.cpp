#include "platform/linux/KeyCodeTable.h"
#include "keys/KeyNames.h"

#include <gtest/gtest.h>

namespace veskaro::platform::linux_impl {
namespace {

TEST(KeyCodeTable, TranslatesBothWaysOneToOne)
{
    int mapped = 0;
    for (int x = 0; x <= 255; ++x) {
        auto mac = macKeyCode(XKeycode { static_cast<std::uint8_t>(x) });
        if (!mac)
            continue;
        ++mapped;
        EXPECT_EQ(xKeycode(*mac), XKeycode { static_cast<std::uint8_t>(x) }) << "X keycode " << x;
    }
    for (int code = 0; code <= 255; ++code) {
        auto x = xKeycode(MacKeyCode { static_cast<std::uint16_t>(code) });
        if (x) {
            EXPECT_EQ(macKeyCode(*x), MacKeyCode { static_cast<std::uint16_t>(code) }) << "mac code " << code;
        }
    }
    EXPECT_GT(mapped, 110);
}

TEST(KeyCodeTable, KnownPlaces)
{
    const std::pair<int, int> places[] = { { 38, 0 }, { 40, 2 }, { 9, 53 }, { 36, 36 }, { 65, 49 }, { 37, 59 },
        { 105, 62 }, { 133, 55 }, { 134, 54 }, { 108, 61 }, { 50, 56 }, { 62, 60 }, { 104, 76 }, { 71, 96 },
        { 191, 105 }, { 113, 123 }, { 119, 117 }, { 102, 102 }, { 100, 104 } };
    for (auto [x, mac] : places)
        EXPECT_EQ(macKeyCode(XKeycode { static_cast<std::uint8_t>(x) }), MacKeyCode { static_cast<std::uint16_t>(mac) })
            << x;
    EXPECT_EQ(xKeycode(MacKeyCode { 63 }), std::nullopt); // fn has no key of its own on X
    EXPECT_EQ(macKeyCode(XKeycode { 0 }), std::nullopt);
    // Every key with a fixed name can be typed on a PC keyboard.
    for (const auto& [code, name] : KeyNames::special())
        EXPECT_TRUE(xKeycode(code)) << name;
}

} // namespace
} // namespace veskaro::platform::linux_impl
