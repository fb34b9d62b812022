#include "support/UiTest.h"

#include <gtest/gtest.h>

#include "config/ConfigStore.h"
#include "support/FakeUserDefaults.h"
#include "support/VirtualDispatcher.h"
#include "vocabulary/VocabWindow.h"
#include "vocabulary/VocabWindowController.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace veskaro {
namespace {

class VocabWindowControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        controller().onSaved = [this](int count) { saved.push_back(count); };
    }
    void TearDown() override
    {
        controller().cancelEditing();
        controller().onSaved = nullptr;
    }

    static VocabWindowController& controller() { return VocabWindowController::shared(); }
    static VocabWindow& window() { return *controller().window(); }
    static std::string shown() { return window().text(); }
    static void type(const char* text)
    {
        window().textView()->moveCursor(QTextCursor::End);
        window().textView()->insertPlainText(QString::fromUtf8(text));
    }
    static std::string status() { return window().statusLabel()->text().toStdString(); }

    // Answers the next alert with the button of that title and keeps the alert's message.
    void answerAlert(const char* button)
    {
        QTimer::singleShot(0, [this, button] {
            auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(alert, nullptr);
            alertText = alert->text().toStdString();
            for (QAbstractButton* candidate : alert->buttons())
                if (candidate->text() == QString::fromUtf8(button))
                    candidate->click();
        });
    }

    test::VirtualDispatcher dispatcher;
    test::ScopedInstall<platform::Dispatcher> installDispatcher { dispatcher };
    test::FakeUserDefaults defaults;
    test::ScopedInstall<platform::UserDefaults> installDefaults { defaults };
    std::vector<int> saved;
    std::string alertText;
};

TEST_F(VocabWindowControllerTest, OpensWithTheStoredTextAndSavesWhatWasTyped)
{
    ConfigStore::setVocabText("VESKARO AI\n");
    controller().show();
    EXPECT_EQ(shown(), "VESKARO AI\n");
    EXPECT_EQ(controller().loadedText(), "VESKARO AI\n");
    EXPECT_EQ(status(), "登録：1語");
    EXPECT_FALSE(window().textView()->document()->isUndoAvailable());

    // Invalid lines and comments are stored as typed; the count is of valid entries, not lines.
    type("# メモ\nベスカロ, べすかろ → VESKARO\n →\n");
    EXPECT_EQ(status(), "登録：2語\u3000⚠️ 読み取れない行：4（表記は1〜50文字）");
    controller().saveVocab();
    EXPECT_EQ(ConfigStore::vocabText(), "VESKARO AI\n# メモ\nベスカロ, べすかろ → VESKARO\n →\n");
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(saved, std::vector<int> { 2 });
}

// A full disk or a read-only folder: the window stays with the text and says why, nothing claims the
// save, and saving again once the store recovers works (the text the store holds meanwhile is no
// conflict).
TEST_F(VocabWindowControllerTest, ASaveTheStoreCouldNotKeepLeavesTheWindowOpenWithItsText)
{
    ConfigStore::setVocabText("VESKARO AI\n");
    controller().show();
    type("ベスカロ → VESKARO\n");
    defaults.setWritesFail(true);
    controller().saveVocab();
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(shown(), "VESKARO AI\nベスカロ → VESKARO\n");
    EXPECT_EQ(status(), ConfigStore::writeFailureMessage("vocab_text"));
    EXPECT_TRUE(saved.empty()) << "no save is announced";

    defaults.setWritesFail(false);
    ASSERT_FALSE(vocabChangedElsewhere(ConfigStore::vocabText(), controller().loadedText()));
    controller().saveVocab();
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(saved, std::vector<int> { 2 });
}
TEST_F(VocabWindowControllerTest, ReopeningKeepsAnOpenEditButRefillsAClosedWindow)
{
    ConfigStore::setVocabText("A");
    controller().show();
    type("B");
    controller().show();
    EXPECT_EQ(shown(), "AB");
    EXPECT_TRUE(window().textView()->document()->isUndoAvailable());

    controller().cancelEditing();
    controller().show();
    EXPECT_EQ(shown(), "A");
    EXPECT_FALSE(window().textView()->document()->isUndoAvailable());
    EXPECT_TRUE(saved.empty());
}

TEST_F(VocabWindowControllerTest, ChangedElsewhereStopsTheSaveUntilReloaded)
{
    ConfigStore::setVocabText("A");
    controller().show();
    type("B");
    ConfigStore::setVocabText("C");

    answerAlert("編集に戻る");
    controller().saveVocab();
    EXPECT_EQ(alertText, "別の画面で単語が更新されました");
    EXPECT_EQ(ConfigStore::vocabText(), "C");
    EXPECT_EQ(shown(), "AB");
    EXPECT_TRUE(window().isVisible());

    answerAlert("登録済みの内容を読み込む");
    controller().saveVocab();
    EXPECT_EQ(ConfigStore::vocabText(), "C");
    EXPECT_EQ(shown(), "C");
    EXPECT_EQ(controller().loadedText(), "C");
    EXPECT_FALSE(window().textView()->document()->isUndoAvailable());
    EXPECT_TRUE(saved.empty());

    type("D");
    controller().saveVocab();
    EXPECT_EQ(ConfigStore::vocabText(), "CD");
    EXPECT_EQ(saved, std::vector<int> { 1 });
}

TEST_F(VocabWindowControllerTest, OverLimitCountsAHundredAndWarns)
{
    std::string text;
    for (int i = 1; i <= 101; ++i)
        text += "word" + std::to_string(i) + "\n";
    ConfigStore::setVocabText(text);
    controller().show();
    EXPECT_EQ(status(), "登録：100語\u3000⚠️ 100語を超えた分は使われません");
    controller().saveVocab();
    EXPECT_EQ(saved, std::vector<int> { 100 });
}

TEST_F(VocabWindowControllerTest, CtrlSSavesAndEscapeDropsTheEdit)
{
    ConfigStore::setVocabText("A");
    controller().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    type("B");
    QTest::keyClick(&window(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ConfigStore::vocabText(), "AB");

    controller().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    type("C");
    QTest::keyClick(&window(), Qt::Key_Escape);
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(ConfigStore::vocabText(), "AB");
}

} // namespace
} // namespace veskaro

int main(int argc, char** argv) { return veskaro::test::runUiTests(argc, argv); }
