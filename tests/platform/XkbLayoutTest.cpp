#include "platform/linux/XkbKeyboardLayout.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

namespace veskaro::platform::linux_impl {
namespace {

struct KeymapDeleter {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};

std::unique_ptr<xkb_keymap, KeymapDeleter> keymapFor(const char* layouts)
{
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
        xkb_context_new(XKB_CONTEXT_NO_FLAGS), &xkb_context_unref);
    xkb_rule_names names { "evdev", "pc105", layouts, nullptr, nullptr };
    return std::unique_ptr<xkb_keymap, KeymapDeleter>(
        xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

TEST(XkbLayout, CharactersOfTheCurrentOrFirstAsciiLayout)
{
    const struct {
        const char* layouts;
        unsigned current;
        int keycode;
        std::optional<std::string> expected;
    } cases[] = {
        { "us", 0, 38, "a" }, { "us", 0, 19, "0" }, { "us", 0, 65, " " }, // untrimmed; the key names trim
        { "us", 0, 36, "\r" }, { "us", 0, 50, std::nullopt }, // shift types nothing
        { "de", 0, 29, "z" }, { "fr", 0, 38, "q" }, { "de", 0, 21, "´" }, { "de", 0, 49, "^" },
        { "fr", 0, 34, "^" }, // dead keys by their accent
        { "ru,us", 0, 38, "a" }, // Cyrillic cannot type ASCII: the US layout beside it names the key
        { "us,ru", 1, 38, "a" }, { "ru", 0, 38, "ф" }, // no ASCII layout at all: its own character
        { "us,de", 1, 29, "z" }, { "us,de", 7, 29, "y" }, // an index out of range means the first layout
    };
    for (const auto& c : cases) {
        auto keymap = keymapFor(c.layouts);
        ASSERT_TRUE(keymap) << c.layouts;
        EXPECT_EQ(
            layoutCharacter(keymap.get(), c.current, XKeycode { static_cast<std::uint8_t>(c.keycode) }), c.expected)
            << c.layouts << " " << c.keycode;
    }
}

TEST(XkbLayout, WithoutAServerThereIsNoCharacter)
{
    const char* display = std::getenv("DISPLAY");
    std::string saved = display ? display : "";
    ::unsetenv("DISPLAY");
    XkbKeyboardLayout layout;
    EXPECT_EQ(layout.character(MacKeyCode { 0 }), std::nullopt);
    if (display)
        ::setenv("DISPLAY", saved.c_str(), 1);
}

} // namespace
} // namespace veskaro::platform::linux_impl
