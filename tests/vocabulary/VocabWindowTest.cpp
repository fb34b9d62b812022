#include "vocabulary/VocabWindow.h"
#include "support/UiTest.h"
#include "ui/Colors.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace veskaro {
namespace {

using test::render;

TEST(VocabWindow, ShowsTheExplanationsAndTheStatusInItsColour)
{
    VocabWindow window;
    window.fill("VESKARO AI\nベスカロ, べすかろ → VESKARO\n");
    window.setStatus({ "登録：2語\u3000⚠️ 読み取れない行：3（表記は1〜50文字）", true });
    const QImage image = render(window, { 540, 520 }, "vocab-window");

    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("単語登録"));
    EXPECT_EQ(window.minimumSize(), QSize(540, 440));
    const QStringList texts = test::shownTexts(window);
    for (const char* expected :
        { "例）\nVESKARO AI\nベスカロ, べすかろ → VESKARO\n# 「#」で始まる行はメモ（送られません）", "キャンセル",
            "保存（⌘S）" })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_GE(window.textView()->height(), 180);

    const QRect status = window.statusLabel()->geometry();
    EXPECT_TRUE(test::regionHasColour(image, status, ui::warnColor(), 40));
    EXPECT_TRUE(test::regionHasColour(image, window.saveButton()->geometry(), ui::accent(), 30));

    window.setStatus({ "登録：0語", false });
    const QImage calm = render(window, { 540, 520 }, "vocab-window-calm");
    EXPECT_FALSE(test::regionHasColour(calm, window.statusLabel()->geometry(), ui::warnColor(), 40));
}

TEST(VocabWindow, TextIsKeptAsTypedAndFillForgetsUndo)
{
    VocabWindow window;
    // A no-break space and a line separator come back as typed and as a line break.
    window.fill("A\u00A0B\u3000C");
    EXPECT_EQ(window.text(), "A\u00A0B\u3000C");
    window.textView()->moveCursor(QTextCursor::End);
    window.textView()->insertPlainText(QString::fromUtf8("\u2028D"));
    EXPECT_EQ(window.text(), "A\u00A0B\u3000C\nD");
    EXPECT_TRUE(window.textView()->document()->isUndoAvailable());
    window.fill("E");
    EXPECT_FALSE(window.textView()->document()->isUndoAvailable());
}

TEST(VocabWindow, ButtonsRunTheirCallbacks)
{
    VocabWindow window;
    int saved = 0, cancelled = 0, changed = 0;
    window.onSave = [&] { ++saved; };
    window.onCancel = [&] { ++cancelled; };
    window.onTextChanged = [&] { ++changed; };
    window.saveButton()->click();
    window.cancelButton()->click();
    window.textView()->insertPlainText("x");
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(cancelled, 1);
    EXPECT_GE(changed, 1);
}

} // namespace
} // namespace veskaro

int main(int argc, char** argv) { return veskaro::test::runUiTests(argc, argv); }
