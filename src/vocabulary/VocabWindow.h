#pragma once

#include "vocabulary/VocabStatus.h"

#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace veskaro {

// The vocabulary editor's window: the explanations, the plain-text area, the status line and the
// cancel and save buttons. It holds no vocabulary logic; its controller fills it and reacts.
class VocabWindow : public QWidget {
public:
    explicit VocabWindow(QWidget* parent = nullptr);

    std::function<void()> onTextChanged;
    std::function<void()> onSave; // the save button and Ctrl+S
    std::function<void()> onCancel; // the cancel button, Esc and Ctrl+W

    // Replaces the text and forgets its undo history.
    void fill(const std::string& text);
    // The text as shown, exactly as typed.
    std::string text() const;
    void setStatus(const VocabStatus& status);

    QPlainTextEdit* textView() const { return textView_; }
    QLabel* statusLabel() const { return statusLabel_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* saveButton() const { return saveButton_; }

private:
    void run(const std::function<void()>& callback) const;

    QPlainTextEdit* textView_;
    QLabel* statusLabel_;
    QPushButton* cancelButton_;
    QPushButton* saveButton_;
};

} // namespace veskaro
