#include "vocabulary/VocabWindowController.h"

#include "config/ConfigStore.h"
#include "ui/Windows.h"
#include "vocabulary/VocabParser.h"
#include "vocabulary/VocabStatus.h"
#include "vocabulary/VocabWindow.h"

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace veskaro {

VocabWindowController& VocabWindowController::shared()
{
    // Lives for the whole run, past the application object, so it is never destroyed.
    static auto* instance = new VocabWindowController;
    return *instance;
}

void VocabWindowController::show()
{
    if (!window_) {
        window_ = new VocabWindow;
        window_->onTextChanged = [this] { updateStatus(); };
        window_->onSave = [this] { saveVocab(); };
        window_->onCancel = [this] { cancelEditing(); };
        ui::centreOnScreen(window_);
    }
    // A window that is already open keeps the text being edited, and its undo history.
    if (!window_->isVisible())
        fillFromStore();
    ui::bringToFront(window_);
    window_->textView()->setFocus();
}

void VocabWindowController::fillFromStore()
{
    loadedText_ = ConfigStore::vocabText();
    window_->fill(loadedText_);
    updateStatus();
}

void VocabWindowController::updateStatus()
{
    const VocabParseResult result = VocabParser::parseDetailed(window_->text());
    window_->setStatus(vocabStatus(result.entries.size(), result.invalidLines, result.truncated));
}

void VocabWindowController::saveVocab()
{
    if (!window_)
        return;
    if (vocabChangedElsewhere(ConfigStore::vocabText(), loadedText_)) {
        QMessageBox alert(window_);
        alert.setIcon(QMessageBox::Warning);
        alert.setTextFormat(Qt::PlainText);
        alert.setText(QString::fromUtf8("別の画面で単語が更新されました"));
        alert.setInformativeText(
            QString::fromUtf8("現在の登録内容を上書きせず、保存を止めました。編集に戻って入力をコピーするか、"
                              "登録済みの内容を読み込んで編集し直してください。読み込むと、この画面の書きかけを"
                              "置き換えます。"));
        QPushButton* back = alert.addButton(QString::fromUtf8("編集に戻る"), QMessageBox::RejectRole);
        QPushButton* reload = alert.addButton(QString::fromUtf8("登録済みの内容を読み込む"), QMessageBox::ActionRole);
        alert.setDefaultButton(back);
        alert.setEscapeButton(back);
        alert.exec();
        if (alert.clickedButton() == reload)
            fillFromStore();
        return;
    }
    const std::string text = window_->text();
    if (!ConfigStore::setVocabText(text)) {
        // Not stored: the window stays with the text and says so. The store holds the text for this
        // run, so a second save compares against it rather than stopping at a conflict of its own.
        loadedText_ = text;
        window_->setStatus({ ConfigStore::writeFailureMessage("vocab_text"), true });
        return;
    }
    window_->close();
    if (auto saved = onSaved)
        saved(static_cast<int>(VocabParser::parse(text).size()));
}

void VocabWindowController::cancelEditing()
{
    if (window_)
        window_->close();
}

} // namespace veskaro
