// Which keys are ours, and how a text's characters are split into batches of keycode bindings.
#include "platform/linux/SyntheticKeyLog.h"
#include "platform/linux/XTestKeyboardEvents.h"

#include <gtest/gtest.h>

namespace veskaro::platform::linux_impl {
namespace {

TEST(SyntheticKeyLog, OnlyAnXTestKeyWeNotedIsOurs)
{
    SyntheticKeyLog log;
    log.setTemporaryKeycodes({ 200 });
    log.note(40, true);
    // The same key from a keyboard is the user's, however recently we posted it.
    EXPECT_FALSE(log.takeIfOurs(40, true, false));
    EXPECT_FALSE(log.takeIfOurs(40, false, true)) << "the other direction";
    EXPECT_TRUE(log.takeIfOurs(40, true, true));
    EXPECT_FALSE(log.takeIfOurs(40, true, true)) << "each posted key is ours once; the next is another program's";
    EXPECT_TRUE(log.takeIfOurs(200, true, true)) << "a temporary keycode from XTest";
    EXPECT_FALSE(log.takeIfOurs(200, true, false)) << "a temporary keycode from a keyboard";
}

TEST(SyntheticKeyLog, KnowsItsOwnKeymapChangesByTheirRange)
{
    SyntheticKeyLog log;
    log.noteKeymapChange(93, 230);
    EXPECT_TRUE(log.isOwnKeymapChange(93, 230));
    EXPECT_TRUE(log.isOwnKeymapChange(93, 230)) << "every listener asks";
    EXPECT_FALSE(log.isOwnKeymapChange(8, 255));
}

TEST(KeysymBatch, TakesWholeCharactersInOrderUpToTheCapacity)
{
    using Characters = std::vector<std::vector<std::uint32_t>>;
    const struct {
        Characters text;
        std::size_t capacity;
        std::vector<std::uint32_t> batch;
    } cases[] = {
        { { { 1 }, { 2 }, { 1 }, { 3 } }, 5, { 1, 2, 3 } }, // repeats bound once
        { { { 1 }, { 2 }, { 3 }, { 4 } }, 2, { 1, 2 } },
        { { { 1 }, { 2, 3 }, { 4 } }, 2, { 1 } }, // a character of two scalars does not fit in half
        { { { 1, 2 }, { 2, 1 }, { 3 } }, 3, { 1, 2, 3 } },
        { { { 1, 2, 3 } }, 2, {} }, // nothing fits
        { {}, 4, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextKeysymBatch(c.text, c.capacity), c.batch) << "capacity " << c.capacity;
}

} // namespace
} // namespace veskaro::platform::linux_impl
