#include "SettingsFixture.h"
#include "config/ConfigStore.h"
#include "settings/VoiceSettingsButtons.h"
#include "settings/VoiceSettingsKeyRecorder.h"
#include "settings/VoiceSettingsRootView.h"
#include "settings/VoiceSettingsSettingsPage.h"
#include "settings/VoiceSettingsVocabEditor.h"
#include "support/KeyEventScript.h"
#include "support/UiTest.h"
#include "ui/SelectableText.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace veskaro {
namespace {

using M = ModifierKey;
using test::render;
constexpr std::uint16_t escapeKey = 53, returnKey = 36, keyD = 2;

QString u8(const char* text) { return QString::fromUtf8(text); }

QString accessibleName(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

// The window's content on the fakes, with a log of the key suspension as the application sees it and
// of the key monitor the recorder runs.
class Sheets : public test::SettingsFixture {
protected:
    void SetUp() override
    {
        model = std::make_unique<VoiceSettingsModel>();
        model->onKeyCaptureChanged = [this](bool capturing) {
            log.push_back(
                std::string(capturing ? "suspend" : "resume") + " monitors=" + std::to_string(monitors.localCount()));
        };
        root = std::make_unique<VoiceSettingsRootView>(*model);
        root->resize(940, 690);
        root->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        root.reset();
        model.reset();
    }
    VoiceSettingsKeyRecorder& recorder()
    {
        EXPECT_NE(root->keyRecorder(), nullptr);
        return *root->keyRecorder();
    }
    void hold(std::initializer_list<M::Value> keys)
    {
        for (auto key : keys) {
            held.insert(key);
            monitors.sendLocal(test::modifierChange(key, held));
        }
    }
    void release(std::initializer_list<M::Value> keys)
    {
        for (auto key : keys) {
            held.erase(key);
            monitors.sendLocal(test::modifierChange(key, held));
        }
    }
    void type(std::uint16_t key)
    {
        monitors.sendLocal(test::keyDown(key, held));
        monitors.sendLocal(test::keyUp(key, held));
    }
    QString shown() { return recorder().display()->findChildren<QLabel*>().last()->text(); }
    bool showsKeycap(const QString& keys)
    {
        for (QLabel* label : recorder().display()->findChildren<QLabel*>())
            if (label->isVisibleTo(&recorder()) && label->text() == keys && label != recorder().display())
                return true;
        return false;
    }

    std::unique_ptr<VoiceSettingsModel> model;
    std::unique_ptr<VoiceSettingsRootView> root;
    std::vector<std::string> log;
    ModifierSet held;
};

TEST_F(Sheets, TheRecorderSuspendsTheKeysBeforeItRecordsAndResumesThemAfterItStops)
{
    model->setKeyCapture(VoiceSettingsKeyCaptureRequest::make(KeyAction::activate, 0));
    EXPECT_EQ(log, std::vector<std::string> { "suspend monitors=0" }) << "suspended before the monitor starts";
    EXPECT_EQ(monitors.localCount(), 1u);
    type(escapeKey);
    EXPECT_EQ(log, (std::vector<std::string> { "suspend monitors=0", "resume monitors=0" }))
        << "the monitor stopped before the keys came back";
    EXPECT_FALSE(model->keyCapture()) << "Esc closes the recorder";

    // A new request while one is open replaces the recorder without giving the keys back between.
    log.clear();
    model->setKeyCapture(VoiceSettingsKeyCaptureRequest::make(KeyAction::activate, 0));
    model->setKeyCapture(VoiceSettingsKeyCaptureRequest::make(KeyAction::handsFree, std::nullopt));
    EXPECT_EQ(log, std::vector<std::string> { "suspend monitors=0" });
    EXPECT_EQ(monitors.localCount(), 1u);
    EXPECT_EQ(recorder().request().action, KeyAction::handsFree);

    // Off screen the recorder stops and the keys come back; the request stays for the next showing.
    root->windowHidden();
    EXPECT_EQ(log, (std::vector<std::string> { "suspend monitors=0", "resume monitors=0" }));
    EXPECT_EQ(monitors.localCount(), 0u);
    EXPECT_TRUE(model->keyCapture());
    root->windowShown();
    EXPECT_EQ(log.back(), "suspend monitors=0");
    EXPECT_EQ(monitors.localCount(), 1u);
    EXPECT_EQ(recorder().request().action, KeyAction::handsFree);
    root.reset();
    EXPECT_EQ(log.back(), "resume monitors=0") << "the keys never stay suspended";
}

TEST_F(Sheets, TheRecorderShowsHeldModifiersAndWhatItRead)
{
    model->setKeyCapture(VoiceSettingsKeyCaptureRequest::make(KeyAction::activate, 0));
    render(*root, { 940, 690 }, "recorder");
    EXPECT_EQ(shown(), u8("キーを押す…")) << "a change starts empty too";
    const QStringList texts = test::shownTexts(recorder());
    for (const char* text : { "使いたいキーを押してください", "このキーを押している間、録音します。",
             "おすすめから選ぶ", "キャンセル", "保存" })
        EXPECT_TRUE(texts.contains(u8(text))) << text;
    QTest::mouseClick(recorder().recommendationsButton(), Qt::LeftButton);
    EXPECT_EQ(recorder().recommendationsButton()->text(), u8("おすすめを閉じる"));
    EXPECT_TRUE(test::shownTexts(recorder())
                    .contains(u8("fn "
                                 "は、押すと絵文字や入力切替が開く設定だと読み取れないことがあります。そのときはここか"
                                 "ら選んでください。")));
    EXPECT_EQ(accessibleName(recorder().display()), u8("キーを押してください"));
    EXPECT_FALSE(recorder().saveButton()->isEnabled());
    monitors.sendLocal(test::keyDown(returnKey));
    EXPECT_TRUE(model->keyCapture()) << "Return with nothing read does nothing";

    hold({ M::rightCommand });
    EXPECT_EQ(shown(), u8("右⌘ …"));
    render(*root, { 940, 690 }, "recorder-holding");
    release({ M::rightCommand });
    EXPECT_TRUE(showsKeycap(u8("右⌘")));
    EXPECT_EQ(accessibleName(recorder().display()), u8("読み取ったキー：右⌘"));
    EXPECT_TRUE(recorder().saveButton()->isEnabled());

    hold({ M::control, M::option });
    type(keyD);
    release({ M::option, M::control });
    EXPECT_EQ(accessibleName(recorder().display()), u8("読み取ったキー：⌃⌥D"));
    render(*root, { 940, 690 }, "recorder-read");
}

TEST_F(Sheets, TheRecorderSavesThroughTheStoredBindingsAndShowsRefusals)
{
    ConfigStore::setKeyBindings({ { KeyCombo::fn }, { KeyCombo::rightOption }, true, true });
    model->reload();
    int changes = 0;
    model->onChanged = [&] { ++changes; };
    model->setKeyCapture(VoiceSettingsKeyCaptureRequest::make(KeyAction::activate, 0));
    QTest::mouseClick(recorder().recommendationsButton(), Qt::LeftButton);
    ASSERT_EQ(recorder().recommendedButtons().size(), 3u);
    EXPECT_EQ(recorder().recommendedButtons()[2]->text(), u8("右⌥"));
    recorder().recommendedButtons()[2]->click();
    recorder().saveButton()->click();
    EXPECT_EQ(recorder().errorLabel()->text(), u8("このキーは「ハンズフリー」に登録済みです。"));
    EXPECT_EQ(
        accessibleName(recorder().errorLabel()), u8("登録できません：このキーは「ハンズフリー」に登録済みです。"));
    EXPECT_FALSE(recorder().errorLabel()->isHidden());
    recorder().recommendedButtons()[2]->click();
    EXPECT_FALSE(recorder().errorLabel()->isHidden()) << "the same combination again keeps the message";
    recorder().recommendedButtons()[1]->click();
    EXPECT_TRUE(recorder().errorLabel()->isHidden()) << "another one clears it";
    EXPECT_EQ(changes, 0);

    monitors.sendLocal(test::keyDown(returnKey));
    EXPECT_FALSE(model->keyCapture()) << "Return saves and closes";
    EXPECT_EQ(ConfigStore::keyBindings().activate, std::vector<KeyCombo> { KeyCombo::rightCommand });
    EXPECT_EQ(model->bindings().activate, std::vector<KeyCombo> { KeyCombo::rightCommand });
    EXPECT_EQ(changes, 1);

    // The hands-free recorder offers its own keys.
    model->setKeyCapture(VoiceSettingsKeyCaptureRequest::make(KeyAction::handsFree, 0));
    ASSERT_EQ(recorder().recommendedButtons().size(), 2u);
    EXPECT_EQ(recorder().recommendedButtons()[0]->text(), u8("fn+Space"));
}

TEST_F(Sheets, TheKeyCardOpensTheRecorderForItsRow)
{
    ConfigStore::setKeyBindings({ { KeyCombo::fn, KeyCombo::rightCommand }, { KeyCombo::rightOption }, true, true });
    model->reload();
    root->settingsPage()->keyAccessories()[1]->changeButton()->click();
    EXPECT_EQ(recorder().request().index, 1);
    EXPECT_EQ(recorder().request().action, KeyAction::activate);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(Sheets, TheWordEditorOpensFilledAndFocusedAndClosesOnlyAfterASave)
{
    ConfigStore::setVocabText("あい, アイ => 愛");
    model->reload();
    struct Case {
        bool editing;
        const char* heading;
        const char* word;
        const char* readings;
    };
    for (Case c : { Case { false, "単語を追加", "", "" }, Case { true, "単語を編集", "愛", "あい, アイ" } }) {
        SCOPED_TRACE(c.heading);
        model->setVocabEditor(VoiceSettingsVocabDraft::make(
            c.editing ? std::optional<VoiceSettingsVocabRow>(model->vocabRows().at(0)) : std::nullopt));
        VoiceSettingsVocabEditor* editor = root->vocabEditor();
        ASSERT_NE(editor, nullptr);
        render(*root, { 940, 690 }, c.editing ? "editor-edit" : "editor-add");
        const QStringList texts = test::shownTexts(*editor);
        for (const char* text :
            { c.heading, "話した言葉を、決まった表記で入力します。 ", "表記", "入力してほしい形を、1〜50文字で。 ",
                "読み", "任意", "2〜50文字の読みを、カンマで区切って5つまで。 ", "キャンセル", "保存" })
            EXPECT_TRUE(texts.contains(u8(text))) << text;
        EXPECT_EQ(editor->wordField()->placeholderText(), u8("例：VESKARO AI"));
        EXPECT_EQ(editor->readingsField()->placeholderText(), u8("例：べすかろえーあい, ベスカロエーアイ"));
        EXPECT_EQ(editor->wordField()->text(), u8(c.word));
        EXPECT_EQ(editor->readingsField()->text(), u8(c.readings));
        EXPECT_TRUE(editor->wordField()->hasFocus());
        EXPECT_EQ(editor->wordField()->accessibleName(), u8("登録する表記"));
        EXPECT_EQ(editor->readingsField()->accessibleName(), u8("単語の読み、複数はカンマで区切る"));
        EXPECT_FALSE(root->settingsPage()->isEnabled() && root->settingsPage()->isVisible())
            << "the window behind the sheet takes nothing";
        QTest::keyClick(editor->wordField(), Qt::Key_Escape);
        EXPECT_FALSE(model->vocabEditor()) << "Esc cancels";
        EXPECT_EQ(root->vocabEditor(), nullptr);
    }
    EXPECT_EQ(ConfigStore::vocabText(), "あい, アイ => 愛");

    model->setVocabEditor(VoiceSettingsVocabDraft::make(std::nullopt));
    VoiceSettingsVocabEditor* editor = root->vocabEditor();
    editor->wordField()->setText(u8("愛"));
    QTest::keyClick(editor->wordField(), Qt::Key_Return);
    EXPECT_TRUE(model->vocabEditor()) << "refused: the sheet stays";
    EXPECT_EQ(editor->errorLabel()->text(), u8("同じ表記の単語がすでに登録されています。その単語を編集してください。"));
    EXPECT_EQ(accessibleName(editor->errorLabel()),
        u8("入力エラー：同じ表記の単語がすでに登録されています。その単語を編集してください。"));
    editor->wordField()->setText(u8(" 東京 "));
    editor->readingsField()->setText(u8(" とうきょう,トーキョー "));
    EXPECT_EQ(editor->previewText()->toPlainText(), u8("とうきょう,トーキョー → 東京"));
    EXPECT_FALSE(editor->errorLabel()->isHidden()) << "editing does not clear the message";
    QTest::keyClick(editor->readingsField(), Qt::Key_Return);
    EXPECT_FALSE(model->vocabEditor()) << "saved: the sheet closes";
    EXPECT_EQ(ConfigStore::vocabText(), "あい, アイ => 愛\nとうきょう, トーキョー → 東京");
}

TEST(VocabEditorPreview, ShowsTheEntryAsItWillBeRead)
{
    EXPECT_EQ(VoiceSettingsVocabEditor::preview(u8(" 　\t"), u8("よみ")), u8("登録する表記を入力してください"));
    EXPECT_EQ(VoiceSettingsVocabEditor::preview(u8(" 東京 "), u8("")), u8("東京"));
    EXPECT_EQ(VoiceSettingsVocabEditor::preview(u8("東京"), u8(" a、b ,c ")), u8("a、b ,c → 東京"));
}

} // namespace
} // namespace veskaro

int main(int argc, char** argv) { return veskaro::test::runUiTests(argc, argv); }
