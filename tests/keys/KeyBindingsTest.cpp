#include "keys/KeyBindings.h"

#include "support/FakeKeyboardLayout.h"
#include "support/VirtualDispatcher.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace veskaro {
namespace {

using M = ModifierKey;
using nlohmann::json;

MacKeyCode key(std::uint16_t value) { return MacKeyCode { value }; }

const std::string shiftOnly = "⇧ だけでは大文字の入力と区別できないため、使えません。";
const std::string plainKey = "文字を打つキーだけでは使えません。⌃・⌥・⌘ のどれかと組み合わせてください。";
const std::string fnWithKey = "fn とほかのキーの組み合わせは、ハンズフリーにだけ使えます。音声入力には fn "
                              "だけか、⌃・⌥・⌘ との組み合わせを使ってください。";
const std::string fiveKeys = "組み合わせは5つのキーまでです。";

TEST(KeyBindings, DefaultsEncodeToTheStoredForm)
{
    json stored = json::parse(KeyBindings::defaults().encoded());
    EXPECT_EQ(stored, json::parse(R"({"activate":[{"modifiers":["fn"]}],"handsFree":[{"modifiers":["fn"],"keyCode":49}],
                       "pasteLastEnabled":true,"cancelEnabled":true})"));
    EXPECT_EQ(KeyBindings::load(KeyBindings::defaults().encoded()), KeyBindings::defaults());
}

TEST(KeyBindings, RoundTripKeepsOrderSidesAndSwitches)
{
    KeyBindings bindings { { KeyCombo::rightCommand, KeyCombo({ M::leftControl, M::leftOption }, std::nullopt),
                               KeyCombo::controlOptionD },
        { KeyCombo::rightOption, KeyCombo({ M::fn }, key(2)) }, false, false };
    ASSERT_TRUE(bindings.isUsable());
    EXPECT_EQ(KeyBindings::load(bindings.encoded()), bindings);
}

TEST(KeyBindings, StoredCombinationsAreNotReduced)
{
    auto decoded = KeyBindings::decode(R"({"activate":[{"modifiers":["leftCommand","control"],"keyCode":2}],
        "handsFree":[{"modifiers":["fn","fn"],"keyCode":null}],"pasteLastEnabled":true,"cancelEnabled":false,
        "extra":1})");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->activate.at(0), KeyCombo::stored({ M::leftCommand, M::control }, key(2)));
    EXPECT_EQ(decoded->handsFree.at(0), KeyCombo::fn);
    EXPECT_EQ(KeyBindings::load(decoded->encoded()), *decoded);
}

TEST(KeyBindings, UnreadableOrUnusableDataLoadsTheDefaults)
{
    auto valid
        = [](const std::string& activate, const std::string& handsFree = R"([{"modifiers":["fn"],"keyCode":49}])",
              const std::string& rest = R"("pasteLastEnabled":false,"cancelEnabled":true)") {
              return R"({"activate":)" + activate + R"(,"handsFree":)" + handsFree + "," + rest + "}";
          };
    ASSERT_NE(KeyBindings::load(valid(R"([{"modifiers":["rightCommand"]}])")), KeyBindings::defaults());

    const std::optional<std::string> cases[] = {
        std::nullopt,
        "",
        "not json",
        "[]",
        R"({"activate":[{"modifiers":["fn"]}],"handsFree":[{"modifiers":["fn"],"keyCode":49}],"pasteLastEnabled":true})",
        valid(R"([{"modifiers":["rightCommand"]}])", R"([{"modifiers":["fn"],"keyCode":49}])",
            R"("pasteLastEnabled":1,"cancelEnabled":true)"),
        valid(R"([{"modifiers":["Fn"]}])"),
        valid(R"([{"modifiers":"fn"}])"),
        valid(R"([{"keyCode":2}])"),
        valid(R"([{"modifiers":[2]}])"),
        valid(R"([{"modifiers":["command"],"keyCode":65536}])"),
        valid(R"([{"modifiers":["command"],"keyCode":-1}])"),
        valid(R"([{"modifiers":["command"],"keyCode":2.5}])"),
        valid(R"([{"modifiers":["command"],"keyCode":"2"}])"),
        valid(R"({"modifiers":["fn"]})"),
        valid(R"([{"modifiers":["fn"]}])", "[]"), // empty list
        valid("[]"),
        valid(R"([{"modifiers":["rightShift"]}])"), // invalid for its action
        valid(R"([{"modifiers":["fn"],"keyCode":49}])"), // fn with a key for voice input
        valid(R"([{"modifiers":["fn"]},{"modifiers":["rightCommand"]},{"modifiers":["leftCommand"]},
                 {"modifiers":["rightOption"]},{"modifiers":["leftOption"]},{"modifiers":["rightControl"]}])"),
        // Sided modifiers with a key would be grabbed as the plain key.
        valid(R"([{"modifiers":["leftCommand"],"keyCode":2}])"),
        valid(R"([{"modifiers":["leftShift","rightOption"],"keyCode":2}])"),
        valid(R"([{"modifiers":["fn"]}])", R"([{"modifiers":["rightControl"],"keyCode":0}])"),
        // Modifier-only combinations are pressed by their sided keys: an unsided one never matches.
        valid(R"([{"modifiers":["command"]}])"),
        valid(R"([{"modifiers":["fn","option"]}])"),
    };
    for (const auto& data : cases)
        EXPECT_EQ(KeyBindings::load(data), KeyBindings::defaults()) << data.value_or("(none)");

    // Sided modifiers beside a real one, or on a standalone key, grab nothing plain.
    EXPECT_NE(
        KeyBindings::load(valid(R"([{"modifiers":["leftCommand","control"],"keyCode":2}])")), KeyBindings::defaults());
    EXPECT_NE(KeyBindings::load(valid(R"([{"modifiers":["leftCommand"],"keyCode":96}])")), KeyBindings::defaults());
    // Repeated combinations are still usable.
    EXPECT_NE(KeyBindings::load(valid(R"([{"modifiers":["rightCommand"]},{"modifiers":["rightCommand"]}])")),
        KeyBindings::defaults());
}

TEST(KeyCombo, ValidationMessagesInTheirOrder)
{
    const auto A = KeyAction::activate;
    const auto H = KeyAction::handsFree;
    const ModifierSet five { M::fn, M::leftControl, M::leftOption, M::leftShift, M::leftCommand };
    const struct {
        KeyCombo combo;
        KeyAction action;
        std::optional<std::string> message;
    } cases[] = {
        { KeyCombo({}, std::nullopt), A, "キーを押してください。" },
        { KeyCombo(five, std::nullopt), A, std::nullopt },
        { KeyCombo::stored(five, key(53)), A, fiveKeys }, // count before Esc
        { KeyCombo({ M::control, M::option, M::shift, M::command }, key(2)), A, std::nullopt },
        { KeyCombo({ M::fn, M::control, M::option, M::shift, M::command }, key(2)), H, fiveKeys },
        { KeyCombo({ M::rightShift }, std::nullopt), A, shiftOnly },
        { KeyCombo({ M::leftShift, M::rightShift }, std::nullopt), H, shiftOnly },
        { KeyCombo::stored({ M::shift }, std::nullopt), H, shiftOnly },
        { KeyCombo({ M::rightShift, M::rightCommand }, std::nullopt), A, std::nullopt },
        { KeyCombo({ M::command }, key(53)), A, "Esc は録音の取り消しに使います。" },
        { KeyCombo({ M::fn }, key(53)), A, "Esc は録音の取り消しに使います。" },
        { KeyCombo::controlOptionZ, H, "⌃⌥Z は入力の取り消しに使います。" },
        { KeyCombo::pasteLast, A, "⌃⌘V は「最後の文章を貼る」に使います。" },
        { KeyCombo({ M::control, M::command, M::shift }, key(9)), A, std::nullopt },
        { KeyCombo::controlOptionD, H, "⌃⌥D は音声入力の予備のキーです。" },
        { KeyCombo::controlOptionD, A, std::nullopt },
        { KeyCombo::fnSpace, A, fnWithKey },
        { KeyCombo::fnSpace, H, std::nullopt },
        { KeyCombo({ M::fn }, key(2)), H, std::nullopt },
        { KeyCombo({ M::fn }, key(2)), A, fnWithKey },
        { KeyCombo({ M::fn, M::control }, key(2)), A, fnWithKey },
        { KeyCombo({ M::shift }, key(2)), A, plainKey },
        { KeyCombo({}, key(2)), H, plainKey },
        { KeyCombo({ M::fn, M::shift }, key(2)), H, std::nullopt },
        { KeyCombo({}, key(96)), A, std::nullopt }, // F5
        { KeyCombo({}, key(83)), H, std::nullopt }, // keypad 1
        { KeyCombo({}, key(49)), A, plainKey }, // Space is not standalone
        { KeyCombo({ M::option }, key(49)), A, std::nullopt },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].combo.problem(cases[i].action), cases[i].message) << "case " << i;
}

TEST(KeyBindings, ProblemsAgainstTheStoredBindings)
{
    KeyBindings bindings = KeyBindings::defaults();
    EXPECT_EQ(bindings.problem(KeyCombo::fn, KeyAction::activate, 0), std::nullopt);
    EXPECT_EQ(
        bindings.problem(KeyCombo::fn, KeyAction::handsFree, std::nullopt), "このキーは「音声入力」に登録済みです。");
    EXPECT_EQ(bindings.problem(KeyCombo::fn, KeyAction::handsFree, 0), "このキーは「音声入力」に登録済みです。");
    EXPECT_EQ(
        bindings.problem(KeyCombo::fn, KeyAction::activate, std::nullopt), "このキーは「音声入力」に登録済みです。");
    EXPECT_EQ(bindings.problem(KeyCombo::fnSpace, KeyAction::handsFree, std::nullopt),
        "このキーは「ハンズフリー」に登録済みです。");
    // The combination's own problem comes first.
    EXPECT_EQ(bindings.problem(KeyCombo::fnSpace, KeyAction::activate, std::nullopt), fnWithKey);

    bindings.activate = { KeyCombo::fn, KeyCombo::rightCommand, KeyCombo::rightOption, KeyCombo::controlOptionD,
        KeyCombo({ M::command }, key(96)) };
    const KeyCombo fresh({ M::leftCommand }, std::nullopt);
    EXPECT_EQ(bindings.problem(fresh, KeyAction::activate, std::nullopt), "1つの操作に登録できるキーは5つまでです。");
    EXPECT_EQ(bindings.problem(fresh, KeyAction::activate, 4), std::nullopt);
    EXPECT_EQ(bindings.problem(fresh, KeyAction::handsFree, std::nullopt), std::nullopt);
    // Replacing a position of the other action does not hide a duplicate in this one.
    EXPECT_EQ(
        bindings.problem(KeyCombo::rightOption, KeyAction::handsFree, 2), "このキーは「音声入力」に登録済みです。");
}

TEST(KeyBindings, NamesAndNeeds)
{
    test::FakeKeyboardLayout layout;
    test::ScopedInstall<platform::KeyboardLayout> installed { layout };
    KeyBindings bindings { {}, {}, true, true };
    EXPECT_EQ(bindings.activateName(), "⌃⌥D");
    EXPECT_EQ(bindings.handsFreeName(), "⌃⌥D");
    EXPECT_FALSE(bindings.usesFn());
    EXPECT_FALSE(bindings.needsMonitor());
    bindings.activate = { KeyCombo::rightCommand };
    EXPECT_EQ(bindings.handsFreeName(), "右⌘");
    EXPECT_TRUE(bindings.needsMonitor());
    EXPECT_FALSE(bindings.usesFn());
    bindings.activate = { KeyCombo({ M::command }, key(96)) };
    bindings.handsFree = { KeyCombo({ M::fn }, key(2)) };
    EXPECT_EQ(bindings.activateName(), "⌘+F5");
    EXPECT_EQ(bindings.handsFreeName(), "fn+D");
    EXPECT_TRUE(bindings.usesFn());
    EXPECT_TRUE(bindings.needsMonitor());

    bindings[KeyAction::handsFree].push_back(KeyCombo::rightOption);
    EXPECT_EQ(bindings.handsFree.size(), 2u);
    EXPECT_EQ(KeyBindings::recommended(KeyAction::handsFree),
        (std::vector<KeyCombo> { KeyCombo::fnSpace, KeyCombo::rightOption }));
}

} // namespace
} // namespace veskaro
