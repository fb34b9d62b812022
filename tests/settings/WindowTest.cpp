#include "SettingsFixture.h"
#include "config/ConfigStore.h"
#include "config/Modes.h"
#include "settings/VoiceSettingsButtons.h"
#include "settings/VoiceSettingsCard.h"
#include "settings/VoiceSettingsDictionaryPage.h"
#include "settings/VoiceSettingsHelpPage.h"
#include "settings/VoiceSettingsRootView.h"
#include "settings/VoiceSettingsSettingsPage.h"
#include "settings/VoiceSettingsSidebar.h"
#include "settings/VoiceSettingsSwitch.h"
#include "settings/VoiceSettingsTheme.h"
#include "settings/VoiceSettingsWritingPage.h"
#include "support/UiTest.h"
#include "ui/Accessibility.h"
#include "ui/Fonts.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScrollArea>
#include <QTest>
#include <QTextEdit>

namespace veskaro {
namespace {

using test::render;

QString u8(const char* text) { return QString::fromUtf8(text); }

template <class T = QWidget> T* named(const QWidget& root, const QString& name)
{
    for (T* widget : root.findChildren<T*>())
        if (widget->accessibleName() == name && !widget->isHidden())
            return widget;
    return nullptr;
}

template <class T = QAbstractButton> T* titled(const QWidget& root, const QString& text)
{
    for (T* widget : root.findChildren<T*>())
        if (widget->text() == text && widget->isVisibleTo(&root))
            return widget;
    return nullptr;
}

// The texts on screen below `root`: labels, text views and buttons that are visible within it.
QStringList visibleTexts(const QWidget& root)
{
    // Widgets added to a window on screen show once the event loop has run.
    QApplication::processEvents();
    QStringList visible;
    for (const QWidget* child : root.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&root))
            continue;
        if (auto* label = qobject_cast<const QLabel*>(child))
            visible << label->text();
        else if (auto* edit = qobject_cast<const QTextEdit*>(child))
            visible << edit->toPlainText();
        else if (auto* button = qobject_cast<const QAbstractButton*>(child))
            visible << button->text();
    }
    return visible;
}

bool shows(const QWidget& root, const char* text) { return visibleTexts(root).contains(u8(text)); }

// The settings window's content at its size, on the fakes, with the writing modes of the application.
class SettingsWindow : public test::SettingsFixture {
protected:
    SettingsWindow() { setModes(defaultModes()); }
    void open(VoiceSettingsSection section = VoiceSettingsSection::settings)
    {
        root.reset();
        model = std::make_unique<VoiceSettingsModel>();
        model->reload();
        model->setSection(section);
        root = std::make_unique<VoiceSettingsRootView>(*model);
        root->resize(940, 690);
        root->show();
        QApplication::processEvents();
    }
    QImage picture(const std::string& name) { return render(*root, { 940, 690 }, name); }
    QWidget& page() { return *root->scrollArea(model->section())->widget(); }

    std::unique_ptr<VoiceSettingsModel> model;
    std::unique_ptr<VoiceSettingsRootView> root;
};

TEST_F(SettingsWindow, TheSidebarChoosesTheSectionAndTheHeaderFollows)
{
    open();
    struct Case {
        VoiceSettingsSection section;
        const char* title;
        const char* subtitle;
    };
    for (Case c : { Case { VoiceSettingsSection::dictionary, "単語登録", "よく使う名前や言葉を、いつもの表記に。" },
             Case { VoiceSettingsSection::writing, "書き方", "話した内容に合った文章の形を選びます。" },
             Case { VoiceSettingsSection::help, "使い方", "いつものアプリで、話すだけで入力できます。" },
             Case { VoiceSettingsSection::settings, "設定", "音声入力を、自分の使いやすい形に。" } }) {
        SCOPED_TRACE(c.title);
        VoiceSettingsSidebarRow* row = root->sidebar()->row(c.section);
        QTest::mouseClick(row, Qt::LeftButton);
        EXPECT_EQ(model->section(), c.section);
        EXPECT_EQ(root->detailTitle()->text(), u8(c.title));
        EXPECT_EQ(root->detailSubtitle()->text(), u8(c.subtitle));
        for (VoiceSettingsSection other : allVoiceSettingsSections) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(root->sidebar()->row(other));
            EXPECT_EQ(face->state().selected, other == c.section);
            EXPECT_EQ(face->role(), QAccessible::Button);
        }
        EXPECT_EQ(QAccessible::queryAccessibleInterface(row)->text(QAccessible::Name), u8(c.title));
        picture(std::string("section-") + std::string(rawValue(c.section)));
    }
    // The window is drawn light, and the sidebar in its own grey.
    const QImage image = picture("sidebar");
    EXPECT_EQ(image.pixelColor(5, 300).rgb(), VoiceSettingsTheme::sidebar().rgb());
    EXPECT_EQ(image.pixelColor(600, 20).rgb(), VoiceSettingsTheme::background().rgb());
}

TEST_F(SettingsWindow, TheSettingsSectionShowsItsCardsWithTheirTexts)
{
    ConfigStore::setKeyBindings({ { KeyCombo::fn }, { KeyCombo::fnSpace }, true, true });
    open();
    picture("settings");
    for (const char* text :
        { "キー設定", "音声入力（押している間）", "ハンズフリー", "最後の文章を貼る", "録音の取り消し", "esc",
            "キーを押している間は録音し、短く押してもハンズフリーになります。⌃⌥D "
            "は、許可が無いときやパスワード入力中でも使えます。",
            "初期設定に戻す", "fnキーを使うには、キーボード設定で「🌐キーを押して」を「何もしない」にします。",
            "キーボード設定を開く", "音声入力", "マイク", "システムの既定", "サウンド設定を開く", "音声認識",
            "Whisper large-v3-turbo", "言語", "日本語", "操作", "フローティングバー",
            "待機中も、画面に音声入力の入口を表示", "操作音", "録音の開始と終了を音でお知らせ", "システム",
            "ログイン時に起動", "Macを起動したら、すぐに音声入力", "アクセシビリティ",
            "カーソル位置への文字入力と、単独キーの検出", "マイクのアクセス", "話した音声を録音するために使用",
            "アップデート", "版 0・新しい版は自動で確かめます", "確認する" })
        EXPECT_TRUE(shows(page(), text)) << text;
    for (const char* name :
        { "最後の文章を貼る", "録音の取り消し", "フローティングバー", "操作音", "ログイン時に起動" }) {
        auto* toggle = named<VoiceSettingsSwitch>(page(), u8(name));
        ASSERT_NE(toggle, nullptr) << name;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(toggle)->role(), QAccessible::CheckBox) << name;
    }
    EXPECT_NE(named(page(), u8("音声入力のキーを変更")), nullptr);
    EXPECT_NE(named(page(), u8("ハンズフリーのキーのそのほかの操作")), nullptr);
    EXPECT_NE(named(page(), u8("キー：fn")), nullptr);
    EXPECT_NE(named(page(), u8("キー：fn+Space")), nullptr);
    EXPECT_FALSE(titled(page(), u8("初期設定に戻す"))->isEnabled()) << "the bindings are the defaults";
}

TEST_F(SettingsWindow, KeyRowsFollowTheBindingsInPlace)
{
    const KeyCombo controlSpace { { ModifierKey::control }, MacKeyCode { 49 } };
    ConfigStore::setKeyBindings({ { KeyCombo::rightCommand }, { KeyCombo::rightOption }, true, true });
    open();
    VoiceSettingsSettingsPage* settings = root->settingsPage();
    ASSERT_EQ(settings->keyAccessories().size(), 2u);
    for (auto* accessory : settings->keyAccessories()) {
        EXPECT_TRUE(accessory->addAction()->isEnabled());
        EXPECT_FALSE(accessory->removeAction()->isEnabled()) << "every action keeps one key";
    }
    // One separator between the two groups and between the rows after them.
    EXPECT_EQ(settings->keyCard()->findChildren<VoiceSettingsSeparator*>().size(), 3u);
    EXPECT_FALSE(shows(page(), "キーボード設定を開く")) << "no fn, no fn hint";
    EXPECT_TRUE(titled(page(), u8("初期設定に戻す"))->isEnabled());

    settings->keyAccessories()[0]->addAction()->trigger();
    ASSERT_TRUE(model->keyCapture());
    EXPECT_EQ(model->keyCapture()->index, std::nullopt);
    model->setKeyCapture(std::nullopt);

    const KeyCombo leftCommand { { ModifierKey::leftCommand }, std::nullopt };
    const KeyCombo controlOptionK { { ModifierKey::control, ModifierKey::option }, MacKeyCode { 40 } };
    model->saveBindings({ { KeyCombo::rightCommand, controlSpace, KeyCombo::fn, leftCommand, controlOptionK },
        { KeyCombo::rightOption }, true, true });
    ASSERT_EQ(settings->keyAccessories().size(), 6u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(settings->keyAccessories()[i]->addAction()->isEnabled()) << "five keys: no more";
        EXPECT_TRUE(settings->keyAccessories()[i]->removeAction()->isEnabled());
    }
    EXPECT_TRUE(settings->keyAccessories()[5]->addAction()->isEnabled()) << "the other action may still add";
    EXPECT_TRUE(shows(page(), "キーボード設定を開く")) << "fn is used: the hint is back";

    ConfigStore::setKeyBindings({ { KeyCombo::fn }, { KeyCombo::rightOption }, true, true });
    model->reload();
    settings->keyAccessories()[0]->changeButton()->click();
    ASSERT_TRUE(model->keyCapture());
    EXPECT_EQ(model->keyCapture()->index, 0);
    EXPECT_EQ(model->keyCapture()->action, KeyAction::activate);
    model->setKeyCapture(std::nullopt);

    // Same number of rows: the rows stay and only their key names change.
    ConfigStore::setKeyBindings({ { KeyCombo::rightCommand }, { KeyCombo::rightOption }, true, true });
    QWidget* kept = settings->keyAccessories()[0];
    model->reload();
    EXPECT_EQ(settings->keyAccessories()[0], kept) << "a changed key is shown in the same row";
    EXPECT_NE(named(page(), u8("キー：右⌘")), nullptr);

    auto* pasteLast = named<VoiceSettingsSwitch>(page(), u8("最後の文章を貼る"));
    pasteLast->click();
    EXPECT_FALSE(ConfigStore::keyBindings().pasteLastEnabled);
    EXPECT_FALSE(pasteLast->isChecked());
    EXPECT_EQ(ConfigStore::keyBindings().activate, std::vector<KeyCombo> { KeyCombo::rightCommand });
}

TEST_F(SettingsWindow, SystemRowsFollowTheLiveState)
{
    open();
    struct Case {
        platform::LoginItemStatus login;
        bool trusted;
        platform::MicrophoneAuthorization microphone;
        const char* loginSubtitle;
        bool loginSettingsShown;
        const char* microphoneButton;
    };
    using platform::MicrophoneAuthorization;
    for (Case c : { Case { platform::LoginItemStatus::requiresApproval, true, MicrophoneAuthorization::notDetermined,
                        "システム設定で許可してください", true, "許可する" },
             Case { platform::LoginItemStatus::enabled, false, MicrophoneAuthorization::denied,
                 "Macを起動したら、すぐに音声入力", false, "設定を開く" },
             Case { platform::LoginItemStatus::notRegistered, true, MicrophoneAuthorization::authorized,
                 "Macを起動したら、すぐに音声入力", false, "設定を開く" } }) {
        loginItems.current = c.login;
        trust.trusted = c.trusted;
        microphone.status = c.microphone;
        model->refreshLiveState();
        EXPECT_TRUE(shows(page(), c.loginSubtitle)) << c.loginSubtitle;
        auto* login = named<VoiceSettingsSwitch>(page(), u8("ログイン時に起動"));
        EXPECT_EQ(login->isChecked(), c.login == platform::LoginItemStatus::enabled);
        const auto buttons = page().findChildren<VoiceSettingsSubtleButton*>();
        const auto count = std::count_if(buttons.begin(), buttons.end(),
            [&](auto* button) { return button->text() == u8("設定を開く") && button->isVisibleTo(&page()); });
        // Accessibility always offers it; the login row while waiting for approval; the microphone once answered.
        EXPECT_EQ(
            count, 1 + (c.loginSettingsShown ? 1 : 0) + (std::string(c.microphoneButton) == "設定を開く" ? 1 : 0));
        EXPECT_EQ(shows(page(), "許可する"), std::string(c.microphoneButton) == "許可する");
        EXPECT_EQ(visibleTexts(page()).count(u8("許可済み")),
            (c.trusted ? 1 : 0) + (c.microphone == MicrophoneAuthorization::authorized ? 1 : 0));
        picture("settings-system");
    }
}

TEST_F(SettingsWindow, TheRefreshNeverRebuildsAPage)
{
    ConfigStore::setVocabText("とうきょう => 東京\nおおさか => 大阪");
    open(VoiceSettingsSection::dictionary);
    QLineEdit* search = root->dictionaryPage()->searchField();
    search->setFocus();
    for (const QString& character : { u8("と"), u8("う") }) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(search, &press);
    }
    search->setCursorPosition(1);
    const QList<QWidget*> before = page().findChildren<QWidget*>();
    for (int tick = 0; tick < 5; ++tick) {
        trust.trusted = tick % 2 == 0;
        model->refreshLiveState();
        QApplication::processEvents();
    }
    EXPECT_EQ(page().findChildren<QWidget*>(), before) << "not one widget made again";
    EXPECT_TRUE(search->hasFocus());
    EXPECT_EQ(search->cursorPosition(), 1);
    EXPECT_EQ(search->text(), u8("とう"));
    EXPECT_EQ(model->search(), "とう");
}

TEST_F(SettingsWindow, TheDictionaryListsSearchesCountsAndWarns)
{
    std::string hundredAndOne = "bad line =>\n";
    for (int i = 0; i < 101; ++i)
        hundredAndOne += "語" + std::to_string(i) + "\n";
    struct Case {
        const char* name;
        std::string text;
        std::string search;
        std::vector<const char*> shown;
        std::vector<const char*> absent;
    };
    const Case cases[] = {
        { "empty", "", "", { "0 / 100 語", "あなたの言葉を、正しい表記で", "最初の単語を追加" },
            { "一致する単語がありません" } },
        { "empty with a search", "# only a comment\n\n", "とう", { "0 / 100 語", "あなたの言葉を、正しい表記で" },
            { "一致する単語がありません" } },
        { "unreadable lines only", "a =>\n# c\nb =>", "",
            { "あなたの言葉を、正しい表記で", "一括編集の 1, 3 行目は読み取れません。内容を確認してください。" }, {} },
        { "no match", "とうきょう => 東京", "大阪",
            { "一致する単語がありません", "別の表記や読みで検索してください。 " }, { "東京" } },
        { "a reading matches", "とうきょう, トーキョー => 東京\n大阪", "トー",
            { "東京", "とうきょう、トーキョー", "2 / 100 語" }, { "大阪" } },
        { "hundred and one", hundredAndOne, "",
            { "100 / 100 語", "100語を超過", "100語を超えた単語は音声入力に使われません。一括編集で整理できます。",
                "一括編集の 1 行目は読み取れません。内容を確認してください。" },
            {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigStore::setVocabText(c.text);
        open(VoiceSettingsSection::dictionary);
        model->setSearch(c.search);
        picture(std::string("dictionary-") + c.name);
        for (const char* text : c.shown)
            EXPECT_TRUE(shows(page(), text)) << text;
        for (const char* text : c.absent)
            EXPECT_FALSE(shows(page(), text)) << text;
        EXPECT_EQ(root->dictionaryPage()->clearButton()->isVisibleTo(&page()), !c.search.empty());
    }
    EXPECT_EQ(visibleTexts(page()).count(u8("100語を超過")), 1);

    ConfigStore::setVocabText("とうきょう => 東京");
    open(VoiceSettingsSection::dictionary);
    auto* edit = named<QPushButton>(page(), u8("東京を編集"));
    auto* remove = named<QPushButton>(page(), u8("東京を削除"));
    ASSERT_TRUE(edit && remove);
    EXPECT_EQ(edit->toolTip(), u8("編集"));
    EXPECT_EQ(remove->toolTip(), u8("削除"));
    model->setSearch("   ");
    EXPECT_TRUE(shows(page(), "東京")) << "blanks list every row";
    root->dictionaryPage()->clearButton()->click();
    EXPECT_EQ(model->search(), "");
    EXPECT_FALSE(root->dictionaryPage()->clearButton()->isVisibleTo(&page()));
}

TEST_F(SettingsWindow, CtrlNAddsAWordOnlyWhileTheDictionaryIsShown)
{
    for (VoiceSettingsSection section : allVoiceSettingsSections) {
        SCOPED_TRACE(std::string(rawValue(section)));
        open(section);
        QApplication::setActiveWindow(root.get());
        QTest::keyClick(root.get(), Qt::Key_N, Qt::ControlModifier);
        if (section == VoiceSettingsSection::dictionary) {
            ASSERT_TRUE(model->vocabEditor());
            EXPECT_FALSE(model->vocabEditor()->row) << "a new word";
        } else {
            EXPECT_FALSE(model->vocabEditor());
        }
    }
}

TEST_F(SettingsWindow, TheWritingSectionChoosesAModeAndShowsItsSample)
{
    open(VoiceSettingsSection::writing);
    int changes = 0;
    model->onChanged = [&] { ++changes; };
    const auto& options = root->writingPage()->options();
    ASSERT_EQ(options.size(), 5u);
    const auto selected = [&] {
        std::vector<std::string> keys;
        for (auto* option : options)
            if (QAccessible::queryAccessibleInterface(option)->state().selected)
                keys.push_back(option->key());
        return keys;
    };
    EXPECT_EQ(selected(), std::vector<std::string> { "plain" });
    EXPECT_TRUE(shows(page(), "そのままで整えると"));
    EXPECT_TRUE(shows(page(), "仕上がりは、話した内容に応じて変わります。 "));
    QTest::mouseClick(options[0], Qt::LeftButton);
    EXPECT_EQ(changes, 0) << "the mode already chosen";

    QTest::mouseClick(options[1], Qt::LeftButton);
    EXPECT_EQ(ConfigStore::mode(), "mail");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(selected(), std::vector<std::string> { "mail" });
    EXPECT_EQ(QAccessible::queryAccessibleInterface(options[1])->text(QAccessible::Name), u8("書き方：メール"));
    EXPECT_TRUE(shows(page(), "メールで整えると"));
    EXPECT_TRUE(shows(page(),
        "明日の打ち合わせは15時を予定しております。\n事前に資料をお送りいただけますと幸いです。\nどうぞよろしくお願いい"
        "たします。"));
    picture("writing-mail");

    ConfigStore::setMode("unknown");
    model->reload();
    EXPECT_TRUE(selected().empty());
    EXPECT_TRUE(shows(page(), "そのままで整えると"));
    EXPECT_EQ(visibleTexts(page()).count(u8("明日の打ち合わせは15時です。資料を先に送ってください。")), 2)
        << "the output is the spoken sentence";
}

TEST_F(SettingsWindow, TheHelpSectionNamesTheUsersKeys)
{
    open(VoiceSettingsSection::help);
    // No hands-free key: the recording key stands in for it.
    model->saveBindings({ { KeyCombo::rightCommand }, {}, true, false });
    picture("help");
    for (const char* text : { "はじめかたの案内", "案内を開く", "入力したい場所をクリック",
             "右⌘ を押している間、録音します。", "キーを離すと、文章に", "覚えておくと便利", "ハンズフリー", "右⌘",
             "最後の文章を貼る", "⌃⌘V", "いつでも使えるキー", "⌃⌥D", "思ったように入力できないとき", "設定を確認する" })
        EXPECT_TRUE(shows(page(), text)) << text;
    EXPECT_FALSE(shows(page(), "録音をキャンセル")) << "cancelling is off";
    auto* latest = named<QPushButton>(page(), u8("直前の録音と入力の結果を見る"));
    ASSERT_NE(latest, nullptr);
    latest->click(); // no callback: nothing happens
    int shown = 0;
    model->onShowLatestResult = [&] { ++shown; };
    latest->click();
    EXPECT_EQ(shown, 1);
    titled(page(), u8("設定を確認する"))->click();
    EXPECT_EQ(model->section(), VoiceSettingsSection::settings);
}

TEST_F(SettingsWindow, AlertsShowWhileTheirFieldsAreSetAndClearThemWhenClosed)
{
    ConfigStore::setVocabText("とうきょう => 東京");
    open(VoiceSettingsSection::dictionary);
    named<QPushButton>(page(), u8("東京を削除"))->click();
    ASSERT_NE(root->alert(), nullptr);
    EXPECT_EQ(root->alert()->text(), u8("単語を削除しますか？"));
    EXPECT_EQ(root->alert()->informativeText(), u8("「東京」を単語登録から削除します。"));
    EXPECT_EQ(root->alert()->windowModality(), Qt::WindowModal);
    titled(*root->alert(), u8("キャンセル"))->click();
    EXPECT_FALSE(model->pendingDelete());
    EXPECT_EQ(ConfigStore::vocabText(), "とうきょう => 東京");

    named<QPushButton>(page(), u8("東京を削除"))->click();
    ConfigStore::setVocabText("京都\nとうきょう => 東京"); // moved behind the window
    titled(*root->alert(), u8("削除"))->click();
    ASSERT_NE(root->alert(), nullptr) << "the conflict follows in the error alert";
    EXPECT_EQ(root->alert()->text(), u8("設定を確認してください"));
    EXPECT_EQ(root->alert()->informativeText(),
        u8("この単語は別の画面で変更されました。内容を確認して、もう一度操作してください。"));
    EXPECT_TRUE(shows(page(), "京都")) << "the list shows the text as it is now";
    titled(*root->alert(), u8("閉じる"))->click();
    EXPECT_FALSE(model->errorMessage());
    EXPECT_EQ(root->alert(), nullptr);

    // Outside text in the alert is never markup; the same failure can show the alert again.
    model->setErrorMessage(std::string("<b>太字</b>"));
    ASSERT_NE(root->alert(), nullptr);
    for (QLabel* label : root->alert()->findChildren<QLabel*>())
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        }
    model->setErrorMessage(std::nullopt);
    EXPECT_EQ(root->alert(), nullptr) << "a cleared field closes its alert";
}

TEST_F(SettingsWindow, ItsMenusAndAlertsLookLikeTheWindowOnAnyDesktop)
{
    const QPalette desktop = QApplication::palette();
    QPalette dark(QColor(40, 40, 40), QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Base, QColor(20, 20, 20));
    QApplication::setPalette(dark);
    open();
    model->setErrorMessage(std::string("失敗"));
    ASSERT_NE(root->alert(), nullptr);
    QMenu* menu = root->settingsPage()->keyAccessories()[0]->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    for (QWidget* window : { static_cast<QWidget*>(root->alert()), static_cast<QWidget*>(menu) }) {
        SCOPED_TRACE(window->metaObject()->className());
        EXPECT_GT(window->palette().color(QPalette::Window).lightness(), 200);
        EXPECT_LT(window->palette().color(QPalette::WindowText).lightness(), 100);
        EXPECT_EQ(window->font().family(), ui::systemFont(13).family()) << "Japanese shapes for the kanji";
    }
    model->setErrorMessage(std::nullopt);
    QApplication::setPalette(desktop);
}

} // namespace
} // namespace veskaro

int main(int argc, char** argv) { return veskaro::test::runUiTests(argc, argv); }
