// The tray menu is built from the rows when it opens, after the owner had its chance to retitle them.
#include "platform/linux/QtStatusItem.h"
#include "support/UiTest.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

double luminance(QColor colour)
{
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// Pixels of the symbol, laid over a panel of this colour, that stand out from the panel at least 3:1.
int legiblePixels(const QImage& symbol, QColor panel)
{
    QImage onPanel(symbol.size(), QImage::Format_RGB32);
    onPanel.fill(panel);
    QPainter(&onPanel).drawImage(0, 0, symbol);
    double background = luminance(panel);
    int count = 0;
    for (int y = 0; y < onPanel.height(); ++y)
        for (int x = 0; x < onPanel.width(); ++x) {
            double pixel = luminance(onPanel.pixelColor(x, y));
            double ratio = (std::max(pixel, background) + 0.05) / (std::min(pixel, background) + 0.05);
            count += ratio >= 3.0;
        }
    return count;
}

TEST(StatusItem, EverySymbolReadsOnLightAndDarkPanels)
{
    struct Case {
        const char* symbol;
        std::optional<Color> tint;
        bool isTemplate;
    };
    const Case cases[] = {
        { "mic.fill", std::nullopt, true }, // idle
        { "mic.fill", Color { 0.28, 0.56, 1.0, 1 }, false }, // recording
        { "mic", Color { 0.28, 0.56, 1.0, 1 }, false },
        { "ellipsis.circle", Color { 0.24, 0.24, 0.26, 0.6 }, false }, // processing
        { "checkmark.circle.fill", Color { 0.17, 0.57, 0.36, 1 }, false }, // success
    };
    for (const Case& c : cases)
        for (QColor panel : { QColor(245, 245, 245), QColor(40, 40, 40), QColor(0, 0, 0), QColor(255, 255, 255) }) {
            SCOPED_TRACE(std::string(c.symbol) + " on " + panel.name().toStdString());
            QImage symbol = linux_impl::drawStatusSymbol(c.symbol, c.tint, c.isTemplate, 22);
            EXPECT_GE(legiblePixels(symbol, panel), 30);
        }
}

} // namespace

int main(int argc, char** argv) { return veskaro::test::runUiTests(argc, argv); }
