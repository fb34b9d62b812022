#include "support/UiTest.h"

#include <gtest/gtest.h>

#include "config/ConfigStore.h"
#include "keys/KeyBindings.h"
#include "lastresult/LastTextWindowController.h"
#include "support/FakeKeyboardLayout.h"
#include "support/FakeUserDefaults.h"
#include "support/VirtualDispatcher.h"

#include <QTest>

namespace veskaro {
namespace {

class LastTextWindowControllerTest : public testing::Test {
protected:
    void TearDown() override
    {
        if (QWidget* window = controller().window())
            window->close();
    }
    static LastTextWindowController& controller() { return LastTextWindowController::shared(); }
    static bool shows(const char* text)
    {
        return test::shownTexts(*controller().window()).contains(QString::fromUtf8(text));
    }

    test::VirtualDispatcher dispatcher;
    test::ScopedInstall<platform::Dispatcher> installDispatcher { dispatcher };
    test::FakeUserDefaults defaults;
    test::ScopedInstall<platform::UserDefaults> installDefaults { defaults };
    test::FakeKeyboardLayout layout;
    test::ScopedInstall<platform::KeyboardLayout> installLayout { layout };
};

const char* const hint = "入力先にカーソルを置き、⌃⌘V を押すと入力できます。";

TEST_F(LastTextWindowControllerTest, OneWindowWhoseContentFollowsEachShow)
{
    controller().show("最初の文章", true, "入力しました", std::nullopt);
    QWidget* window = controller().window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("直前の結果"));
    EXPECT_TRUE(shows("最初の文章"));
    EXPECT_TRUE(shows(hint));

    window->move(window->pos() + QPoint(37, 21));
    const QPoint moved = window->pos();
    controller().show("次の文章", false, "入力を確認できませんでした", "経路: 貼り付け");
    EXPECT_EQ(controller().window(), window);
    EXPECT_EQ(window->pos(), moved);
    EXPECT_TRUE(shows("次の文章"));
    EXPECT_FALSE(shows("最初の文章"));
    EXPECT_FALSE(shows(hint));
    test::render(*window, window->size(), "last-result-window");
}

TEST_F(LastTextWindowControllerTest, HintFollowsTheStoredPasteLastSwitch)
{
    KeyBindings bindings = ConfigStore::keyBindings();
    bindings.pasteLastEnabled = false;
    ConfigStore::setKeyBindings(bindings);
    controller().show("文章", true, "入力しました", std::nullopt);
    EXPECT_FALSE(shows(hint));
}

TEST_F(LastTextWindowControllerTest, EscapeClosesAndTheWindowComesBack)
{
    controller().show("文章", false, "入力しました", std::nullopt);
    QWidget* window = controller().window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    controller().show(std::nullopt, false, "", std::nullopt);
    EXPECT_EQ(controller().window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(shows("表示できる文章がありません"));
}

} // namespace
} // namespace veskaro

int main(int argc, char** argv) { return veskaro::test::runUiTests(argc, argv); }
