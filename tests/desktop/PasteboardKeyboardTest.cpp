// The X11 pasteboard and the XTest key events against real clients: a Qt clipboard owner and reader in
// other processes, and a Qt window that reports what reaches its fields.
#include "DesktopChildren.h"
#include "Polling.h"
#include "XServer.h"
#include "platform/linux/SyntheticKeyLog.h"
#include "platform/linux/X11Pasteboard.h"
#include "platform/linux/XTestKeyboardEvents.h"

#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace veskaro::desktoptest {
namespace {

using namespace std::chrono_literals;
using platform::KeyboardEvent;
using platform::PasteboardItem;
using platform::PasteboardRepresentation;
using platform::linux_impl::X11Pasteboard;
using platform::linux_impl::XcbConnection;
using platform::linux_impl::XcbPtr;
using platform::linux_impl::XTestKeyboardEvents;

std::vector<std::uint8_t> bytes(const std::string& text) { return { text.begin(), text.end() }; }

const std::vector<std::uint8_t>* find(const PasteboardItem& item, const std::string& type)
{
    for (const auto& representation : item.representations)
        if (representation.type == type)
            return &representation.data;
    return nullptr;
}

void sync(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

void type(XTestKeyboardEvents& keyboard, const std::u16string& character)
{
    auto down = keyboard.create({ platform::spaceKeyCode, true, 0, 0, character });
    auto up = keyboard.create({ platform::spaceKeyCode, false, 0, 0, character });
    ASSERT_TRUE(down && up);
    ASSERT_EQ(down->unicodeString, character);
    ASSERT_TRUE(keyboard.post(*down));
    ASSERT_TRUE(keyboard.post(*up));
}

class PasteboardTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(board.isAvailable()); }
    X11Pasteboard board;
};

TEST_F(PasteboardTest, ReadsEveryTypeOfAnotherOwnerAndPutsItBackByteForByte)
{
    std::int64_t before = board.changeCount();
    ChildProcess owner({ selfPath(), "--qt-clipboard-owner" });
    ASSERT_TRUE(owner.waitFor("owner-ready", 10s));
    ASSERT_TRUE(eventually([&] { return board.changeCount() > before; })) << "XFixes owner change not counted";
    std::map<std::string, std::string> original = clipboardSeenByQt();
    ASSERT_TRUE(original.contains("image/png"));

    std::int64_t counted = board.changeCount();
    auto saved = board.readItems();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 1u);
    EXPECT_EQ(board.changeCount(), counted) << "reading must not change the count";
    const PasteboardItem& item = saved->front();
    ASSERT_TRUE(find(item, platform::pasteboardTypeString));
    EXPECT_EQ(*find(item, platform::pasteboardTypeString), bytes(clipboardText));
    ASSERT_TRUE(find(item, "image/png"));
    EXPECT_EQ(*find(item, "image/png"), bytes(clipboardImageBytes())) << "INCR read";
    EXPECT_EQ(*find(item, "application/x-veskaro-test"), bytes(std::string("\x00\x01\x02\xff", 4)));
    for (const auto& representation : item.representations)
        EXPECT_NE(representation.type, "TARGETS");

    // Borrow it for our text, as the paste path does.
    std::int64_t cleared = board.clearContents();
    EXPECT_EQ(cleared, counted + 1);
    EXPECT_EQ(board.changeCount(), cleared);
    PasteboardItem text { { { platform::pasteboardTypeString, bytes("貼り付ける文") } } };
    ASSERT_TRUE(board.writeItems({ text }));
    auto mine = board.readItems();
    ASSERT_TRUE(mine);
    EXPECT_EQ(*mine, std::vector<PasteboardItem> { text });
    EXPECT_EQ(clipboardSeenByQt()["text/plain"], fingerprint("貼り付ける文"));
    // Our own take is counted once, when it is made, not again when XFixes reports it.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(board.changeCount(), cleared);

    // Put the user's clipboard back: another client sees every format with the same bytes.
    std::int64_t restored = board.clearContents();
    ASSERT_TRUE(board.writeItems(*saved));
    EXPECT_EQ(board.readItems(), saved);
    EXPECT_EQ(clipboardSeenByQt(), original);
    EXPECT_EQ(board.changeCount(), restored);
}

TEST_F(PasteboardTest, SomeoneElseTakingTheClipboardEndsWhatWeServe)
{
    board.clearContents();
    ASSERT_TRUE(board.writeItems({ PasteboardItem { { { platform::pasteboardTypeString, bytes("ours") } } } }));
    std::int64_t ours = board.changeCount();
    ChildProcess owner({ selfPath(), "--qt-clipboard-owner" });
    ASSERT_TRUE(owner.waitFor("owner-ready", 10s));
    ASSERT_TRUE(eventually([&] { return board.changeCount() > ours; }));
    auto theirs = board.readItems();
    ASSERT_TRUE(theirs);
    ASSERT_EQ(theirs->size(), 1u);
    EXPECT_EQ(*find(theirs->front(), platform::pasteboardTypeString), bytes(clipboardText));
    // A write without taking the clipboard first is refused.
    EXPECT_FALSE(board.writeItems({ PasteboardItem { { { platform::pasteboardTypeString, bytes("late") } } } }));
}

TEST_F(PasteboardTest, AnEmptyClipboardIsAnEmptyListAndMoreThanOneItemIsRefused)
{
    board.clearContents();
    ASSERT_TRUE(board.writeItems({}));
    EXPECT_EQ(board.readItems(), std::vector<PasteboardItem> {});
    PasteboardItem one { { { platform::pasteboardTypeString, bytes("a") } } };
    EXPECT_FALSE(board.writeItems({ one, one }));
    EXPECT_FALSE(board.accepts({ "TARGETS", {} }));
    EXPECT_TRUE(board.accepts({ "image/png", bytes("x") }));
}

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(keyboard.isAvailable());
        ASSERT_TRUE(window.waitFor("focused", 15s)) << "the Qt window did not get the focus";
    }
    XTestKeyboardEvents keyboard;
    ChildProcess window { { selfPath(), "--qt-fields", "qt line" } };
};

TEST_F(KeyboardTest, TypesUnicodeCharactersOnTemporaryKeycodes)
{
    // ASCII, kana, a character outside the BMP and one made of two scalars.
    std::vector<std::u16string> characters { u"a", u"あ", u"😀", u"👍🏽", u"漢" };
    std::u16string all;
    for (const auto& character : characters) {
        type(keyboard, character);
        all += character;
        // Each character must show before the next one goes, as the engine waits for it.
        std::string expected = QString::fromStdU16String(all).toStdString();
        ASSERT_EQ(waitForFieldText(window, "qt line", expected), expected);
    }
    // The layout gets its empty keycodes back.
    keyboard.restoreBindings();
    XcbConnection x;
    const xcb_setup_t* setup = xcb_get_setup(x.get());
    std::uint8_t count = std::uint8_t(setup->max_keycode - setup->min_keycode + 1);
    XcbPtr<xcb_get_keyboard_mapping_reply_t> mapping(
        xcb_get_keyboard_mapping_reply(x.get(), xcb_get_keyboard_mapping(x.get(), setup->min_keycode, count), nullptr));
    ASSERT_TRUE(mapping);
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    int temporary = 0;
    for (int keycode = setup->min_keycode; keycode <= setup->max_keycode; ++keycode) {
        if (!platform::linux_impl::syntheticKeyLog().isTemporaryKeycode(std::uint8_t(keycode)))
            continue;
        ++temporary;
        for (int column = 0; column < mapping->keysyms_per_keycode; ++column)
            EXPECT_EQ(keysyms[(keycode - setup->min_keycode) * mapping->keysyms_per_keycode + column], 0u)
                << "keycode " << keycode;
    }
    EXPECT_GT(temporary, 5);
}

TEST_F(KeyboardTest, RefusesKeysWhileTheUserHoldsAModifierAndLogsWhatItPosts)
{
    XServer user;
    xcb_connection_t* c = user.connection();
    auto control = keycode::controlL;
    ASSERT_TRUE(user.key(control, true));
    sync(c);
    auto down = keyboard.create({ platform::spaceKeyCode, true, 0, 0, u"x" });
    ASSERT_TRUE(down);
    EXPECT_FALSE(keyboard.post(*down));
    ASSERT_TRUE(user.key(control, false));
    sync(c);
    // The user's Control key was not ours; the paste key's is, once.
    auto& log = platform::linux_impl::syntheticKeyLog();
    EXPECT_FALSE(log.takeIfOurs(control, true, true));
    KeyboardEvent paste { platform::vKeyCode, true, platform::commandFlag, 0, {} };
    ASSERT_TRUE(keyboard.create(paste));
    ASSERT_TRUE(keyboard.post(paste));
    paste.keyDown = false;
    ASSERT_TRUE(keyboard.post(paste));
    EXPECT_TRUE(log.takeIfOurs(control, true, true));
    EXPECT_TRUE(log.takeIfOurs(control, false, true));
    EXPECT_FALSE(log.takeIfOurs(control, true, true));

    // A modifier pressed after keys went out is seen as well, and its release too.
    ASSERT_TRUE(user.key(control, true));
    sync(c);
    EXPECT_FALSE(keyboard.post(*down));
    ASSERT_TRUE(user.key(control, false));
    sync(c);
    auto up = keyboard.create({ platform::spaceKeyCode, false, 0, 0, u"x" });
    ASSERT_TRUE(up);
    EXPECT_TRUE(keyboard.post(*down));
    EXPECT_TRUE(keyboard.post(*up));
}

TEST(KeyboardEvents, CreatesOnlyTheUnicodeAndThePasteKey)
{
    XTestKeyboardEvents keyboard;
    ASSERT_TRUE(keyboard.isAvailable());
    EXPECT_FALSE(keyboard.create({ 0, true, 0, 0, {} }));
    EXPECT_FALSE(keyboard.create({ platform::vKeyCode, true, 0x40000, 0, {} }));
    EXPECT_FALSE(keyboard.create({ platform::spaceKeyCode, true, 0, 0, std::u16string(21, u'a') }));
    EXPECT_FALSE(keyboard.create({ platform::spaceKeyCode, true, 0, 0, std::u16string(1, char16_t(0xd800)) }));
}

TEST_F(KeyboardTest, PastesTheClipboardWithControlV)
{
    X11Pasteboard board;
    board.clearContents();
    ASSERT_TRUE(board.writeItems({ PasteboardItem { { { platform::pasteboardTypeString, bytes("貼り付け") } } } }));
    KeyboardEvent paste { platform::vKeyCode, true, platform::commandFlag, 0, {} };
    ASSERT_TRUE(keyboard.post(paste));
    paste.keyDown = false;
    ASSERT_TRUE(keyboard.post(paste));
    EXPECT_EQ(waitForFieldText(window, "qt line", "貼り付け"), "貼り付け");
}

} // namespace
} // namespace veskaro::desktoptest

int main(int argc, char** argv) { return veskaro::desktoptest::desktopTestMain(argc, argv); }
