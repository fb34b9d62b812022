#pragma once

#include "lastresult/LastTextView.h"

#include <QWidget>

#include <optional>
#include <string>

namespace veskaro {

// The content of the last-result window for one opening: status, detail, recognised text and footer.
// Everything the dictation produced is shown as plain text.
class LastTextWidget : public QWidget {
public:
    // `pasteHint` is the paste-last hint when it applies (LastTextView::pasteHint).
    LastTextWidget(LastTextView view, std::optional<std::string> pasteHint, QWidget* parent = nullptr);

private:
    QWidget* makeStatusBox();
    QWidget* makeTextArea(const std::optional<std::string>& pasteHint);
    QWidget* makeNotice();
    QLayout* makeFooter();

    LastTextView view_;
};

} // namespace veskaro
