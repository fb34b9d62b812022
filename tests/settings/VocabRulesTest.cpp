#include "SettingsFixture.h"
#include "config/ConfigStore.h"
#include "vocabulary/VocabParser.h"

namespace veskaro {
namespace {

using Field = VoiceSettingsModel::Field;

class VocabRules : public test::SettingsFixture {
protected:
    struct Saved {
        std::optional<std::string> message;
        int changes = 0;
        std::string shown; // the model's text afterwards
    };
    // Saves the word over `stored`, editing the row at `editing` among the stored rows, or adding.
    Saved saveWord(const std::string& stored, std::optional<std::size_t> editing, const std::string& word,
        const std::string& readings)
    {
        ConfigStore::setVocabText(stored);
        VoiceSettingsModel model;
        Saved saved;
        model.onChanged = [&] { ++saved.changes; };
        std::optional<VoiceSettingsVocabRow> row;
        if (editing)
            row = model.vocabRows().at(*editing);
        saved.message = model.saveVocab(VoiceSettingsVocabDraft::make(row), word, readings);
        saved.shown = model.vocabText();
        return saved;
    }
};

std::string hundredWords()
{
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "単語" + std::to_string(i) + "\n";
    return text;
}

TEST(VocabLines, RowsKeepLineNumbersAndActivity)
{
    const std::string text
        = "# コメント\r\n\r\nかいしゃ, カイシャ => 会社\r  \t東京  \n=> \n\u3000ＡＢＣ\u3000\n＃全角コメント";
    const auto rows = VoiceSettingsVocab::rows(text);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].lineIndex, 2u);
    EXPECT_EQ(rows[0].rawLine, "かいしゃ, カイシャ => 会社");
    EXPECT_EQ(rows[0].entry.soundsLike, (std::vector<std::string> { "かいしゃ", "カイシャ" }));
    EXPECT_EQ(rows[1].lineIndex, 3u);
    EXPECT_EQ(rows[1].rawLine, "  \t東京  ") << "untrimmed";
    EXPECT_EQ(rows[1].id(), "3:  \t東京  ");
    EXPECT_EQ(rows[2].lineIndex, 5u) << "an unreadable line still counts";
    EXPECT_EQ(rows[2].entry.word, "ＡＢＣ");

    const auto many = VoiceSettingsVocab::rows(hundredWords() + "百一");
    ASSERT_EQ(many.size(), 101u);
    EXPECT_TRUE(many[99].isActive);
    EXPECT_FALSE(many[100].isActive);
    EXPECT_EQ(VoiceSettingsModel::rowsForValidation(hundredWords() + "百一").size(), 101u) << "no limit";

    const auto validation = VoiceSettingsModel::rowsForValidation("# x\n\nとうきょう => 東京");
    ASSERT_EQ(validation.size(), 1u);
    EXPECT_EQ(validation[0].first, 2u);
    EXPECT_TRUE(VoiceSettingsModel::rowsForValidation("").empty());
    EXPECT_EQ(VoiceSettingsVocab::lines(""), std::vector<std::string> { "" });
    EXPECT_EQ(VoiceSettingsVocab::lines("a\r\nb\rc\n"), (std::vector<std::string> { "a", "b", "c", "" }));
}

TEST(VocabLines, SearchMatchesWordsAndReadingsInEitherCase)
{
    const auto rows = VoiceSettingsVocab::rows("べすかろ => VESKARO\nとうきょう => 東京\nCafé");
    const auto words = [](const std::vector<VoiceSettingsVocabRow>& found) {
        std::vector<std::string> result;
        for (const auto& row : found)
            result.push_back(row.entry.word);
        return result;
    };
    EXPECT_EQ(words(VoiceSettingsVocab::filtered(rows, "  \t")).size(), 3u) << "only blanks: everything";
    EXPECT_EQ(words(VoiceSettingsVocab::filtered(rows, "veska")), std::vector<std::string> { "VESKARO" });
    EXPECT_EQ(words(VoiceSettingsVocab::filtered(rows, " きょう\n")), std::vector<std::string> { "東京" });
    EXPECT_EQ(words(VoiceSettingsVocab::filtered(rows, "CAFÉ")), std::vector<std::string> { "Café" });
    EXPECT_TRUE(VoiceSettingsVocab::filtered(rows, "cafe").empty()) << "accents count in a search";
}

TEST_F(VocabRules, EveryCheckRefusesWithItsMessageAndWritesNothing)
{
    struct Case {
        const char* name;
        std::string stored;
        std::string word;
        std::string readings;
        std::optional<std::size_t> editing; // index into the stored rows
        const char* message;
    };
    const std::string sample = "とうきょう => 東京\nCafé";
    const Case cases[] = {
        { "empty word", sample, " \u3000\n", "", std::nullopt, "表記を1〜50文字で入力してください。" },
        { "51 characters", sample, std::string(51, 'a'), "", std::nullopt, "表記を1〜50文字で入力してください。" },
        { "comment word", sample, "＃タグ", "", std::nullopt, "表記の先頭に # は使えません。" },
        { "line break in the word", sample, "東\n京", "", std::nullopt, "1つの単語を、改行せずに入力してください。" },
        { "line break after the readings", sample, "大阪", "おおさか\u2028", std::nullopt,
            "1つの単語を、改行せずに入力してください。" },
        { "separator in the word", sample, "A=B", "", std::nullopt,
            "→ や = は区切り記号に使うため、表記・読みには入れられません。" },
        { "arrow in the readings", sample, "大阪", "おお→さか", std::nullopt,
            "→ や = は区切り記号に使うため、表記・読みには入れられません。" },
        { "six readings", sample, "大阪", "あ, いい, うう, ええ, おお, かか", std::nullopt,
            "読みは1つの単語につき5つまで登録できます。" },
        { "one-character reading", sample, "大阪", "おおさか、お", std::nullopt,
            "読みはそれぞれ2〜50文字で入力してください。1文字の読みは使えません。" },
        { "reading that is a comment", sample, "大阪", "#おおさか", std::nullopt, "読みの先頭に # は使えません。" },
        { "full-width hash reading", sample, "大阪", "おおさか, ＃おさか", std::nullopt,
            "読みの先頭に # は使えません。" },
        { "readings differing in case", sample, "大阪", "osaka, OSAKA", std::nullopt, "同じ読みが重複しています。" },
        { "readings differing in accents", sample, "大阪", "ōsaka, osaka", std::nullopt, "同じ読みが重複しています。" },
        { "word differing in case and accents", sample, "CAFE", "", std::nullopt,
            "同じ表記の単語がすでに登録されています。その単語を編集してください。" },
        { "word of another row while editing", sample, "cafe", "", 0,
            "同じ表記の単語がすでに登録されています。その単語を編集してください。" },
        { "the 101st word", hundredWords(), "百一", "", std::nullopt,
            "登録できるのは100語までです。単語を削除してから追加してください。" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Saved saved = saveWord(c.stored, c.editing, c.word, c.readings);
        EXPECT_EQ(saved.message, c.message);
        EXPECT_EQ(ConfigStore::vocabText(), c.stored);
        EXPECT_EQ(saved.changes, 0);
    }
}

TEST_F(VocabRules, AcceptedWordsAreWrittenAsOneLineInPlaceOrAtTheEnd)
{
    struct Case {
        const char* name;
        std::string stored;
        std::string word;
        std::string readings;
        std::optional<std::size_t> editing;
        std::string written;
    };
    const Case cases[] = {
        { "into an empty text", "", "東京", "", std::nullopt, "東京" },
        { "in place of the empty last line", "大阪\n", " 東京\t", "とうきょう、，トーキョー ,", std::nullopt,
            "大阪\nとうきょう, トーキョー → 東京" },
        { "appended", "大阪", "東京", "", std::nullopt, "大阪\n東京" },
        { "CR LF made LF", "# 会社\r\n大阪\r\n\r\n京都", "東京", "", std::nullopt, "# 会社\n大阪\n\n京都\n東京" },
        { "edited in place", "# 会社\r大阪\r京都", "大坂", "おおさか", 0, "# 会社\nおおさか → 大坂\n京都" },
        { "own word in another case", "Veskaro\nCafé", "VESKARO", "", 0, "VESKARO\nCafé" },
        { "kana voicing marks are different readings", "", "箸", "はし, ばし, ぱし", std::nullopt,
            "はし, ばし, ぱし → 箸" },
        { "editing with a hundred words", hundredWords(), "単語一", "", 1,
            [] {
                std::string text = hundredWords();
                const std::string old = "\n単語1\n";
                text.replace(text.find(old), old.size(), "\n単語一\n");
                return text;
            }() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Saved saved = saveWord(c.stored, c.editing, c.word, c.readings);
        EXPECT_EQ(saved.message, std::nullopt);
        EXPECT_EQ(ConfigStore::vocabText(), c.written);
        EXPECT_EQ(saved.shown, c.written);
        EXPECT_EQ(saved.changes, 1);
        EXPECT_EQ(VocabParser::parse(c.written).size(), VoiceSettingsVocab::rows(c.written).size())
            << "every saved word is read back";
    }
}

TEST_F(VocabRules, ALineThatMovedOrChangedBehindTheWindowIsAConflict)
{
    ConfigStore::setVocabText("大阪\n東京");
    VoiceSettingsModel model;
    const VoiceSettingsVocabRow tokyo = model.vocabRows().at(1);
    // The plain-text window inserted a line above: the row's own line did not change, but moved.
    ConfigStore::setVocabText("京都\n大阪\n東京");
    watch(model);
    EXPECT_EQ(model.saveVocab(VoiceSettingsVocabDraft::make(tokyo), "東京都", ""),
        "この単語は別の画面で変更されました。閉じて、もう一度編集してください。");
    EXPECT_EQ(ConfigStore::vocabText(), "京都\n大阪\n東京");
    EXPECT_EQ(model.vocabText(), "京都\n大阪\n東京") << "the list behind the editor shows the current text";

    model.setPendingDelete(tokyo);
    model.deleteVocab();
    EXPECT_EQ(model.errorMessage(), "この単語は別の画面で変更されました。内容を確認して、もう一度操作してください。");
    EXPECT_FALSE(model.pendingDelete());
    EXPECT_EQ(ConfigStore::vocabText(), "京都\n大阪\n東京");

    // The same text moving into the row's index is no conflict.
    ConfigStore::setVocabText("大阪\n東京\n神戸");
    model.refreshLiveState();
    model.setPendingDelete(tokyo);
    model.deleteVocab();
    EXPECT_EQ(ConfigStore::vocabText(), "大阪\n神戸");
}

TEST_F(VocabRules, DeletingRemovesTheLineWithLFLineBreaks)
{
    struct Case {
        std::string stored;
        std::size_t row;
        std::string written;
    };
    for (const Case& c : { Case { "大阪\r\n東京\r\n", 1, "大阪\n" }, Case { "東京", 0, "" },
             Case { "# x\r大阪\r東京", 0, "# x\n東京" } }) {
        ConfigStore::setVocabText(c.stored);
        VoiceSettingsModel model;
        int changes = 0;
        model.onChanged = [&] { ++changes; };
        model.setPendingDelete(model.vocabRows().at(c.row));
        model.deleteVocab();
        EXPECT_EQ(ConfigStore::vocabText(), c.written);
        EXPECT_EQ(model.vocabText(), c.written);
        EXPECT_FALSE(model.pendingDelete());
        EXPECT_EQ(changes, 1);
    }
    VoiceSettingsModel model;
    model.deleteVocab();
    EXPECT_FALSE(model.errorMessage()) << "nothing pending: nothing happens";
}

} // namespace
} // namespace veskaro
