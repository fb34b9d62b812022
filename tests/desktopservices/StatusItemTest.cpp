// The tray menu is built from the rows when it opens, after the owner had its chance to retitle them.
#include "platform/linux/QtStatusItem.h"
#include "support/UiTest.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

using namespace veskaro::platform;

namespace {

MenuRowPtr row(std::string title)
{
    auto made = std::make_shared<MenuRow>();
    made->title = std::move(title);
    return made;
}

std::vector<QAction*> visibleActions(QMenu& menu)
{
    std::vector<QAction*> shown;
    for (QAction* action : menu.actions())
        if (action->isVisible())
            shown.push_back(action);
    return shown;
}

TEST(StatusItem, TheMenuShowsTheRowsAsTheyAreWhenItOpens)
{
    linux_impl::QtStatusItem item;
    auto menu = std::make_shared<Menu>();
    auto title = row("VESKARO Voice");
    title->enabled = false;
    auto notice = row("");
    notice->hidden = true;
    auto modes = row("書き方");
    auto plain = row("そのまま");
    plain->checked = true;
    int chosen = 0;
    auto mail = row("メール");
    mail->action = [&] { ++chosen; };
    modes->submenu = { plain, mail };
    auto separator = std::make_shared<MenuRow>();
    separator->separator = true;
    auto quit = row("VESKARO Voiceを終了");
    quit->keyEquivalent = "q";
    menu->rows = { title, notice, modes, separator, quit };
    menu->willOpen = [&] {
        notice->title = "⚠️ 許可が必要です";
        notice->hidden = false;
    };
    item.setMenu(menu);
    emit item.contextMenu().aboutToShow();

    auto shown = visibleActions(item.contextMenu());
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0]->text(), "VESKARO Voice");
    EXPECT_FALSE(shown[0]->isEnabled());
    EXPECT_EQ(shown[1]->text(), "⚠️ 許可が必要です") << "retitled just before opening";
    ASSERT_TRUE(shown[2]->menu());
    auto inner = visibleActions(*shown[2]->menu());
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_TRUE(inner[0]->isChecked());
    EXPECT_FALSE(inner[1]->isChecked());
    inner[1]->trigger();
    EXPECT_EQ(chosen, 1);
    EXPECT_TRUE(shown[3]->isSeparator());
    EXPECT_EQ(shown[4]->shortcut(), QKeySequence("Ctrl+Q"));

    menu->willOpen = nullptr;
    notice->hidden = true;
    emit item.contextMenu().aboutToShow();
    EXPECT_EQ(visibleActions(item.contextMenu()).size(), 4u) << "hidden rows leave the menu";
}

} // namespace

int main(int argc, char** argv) { return veskaro::test::runUiTests(argc, argv); }
