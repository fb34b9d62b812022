#pragma once

#include "platform/StatusItem.h"

#include <functional>
#include <memory>
#include <string>

namespace veskaro {

// The status item's tool tip and menu, built from what is stored; the rows that change are brought up to
// date just before the menu opens. Main thread only.
class StatusMenu {
public:
    // The rows that reach the controller: the last result, and a writing mode chosen (already stored).
    struct Actions {
        std::function<void()> showLatestText;
        std::function<void()> modeChosen;
    };

    // Set once, before the first refresh.
    Actions actions;

    // Rebuilds the tool tip and the whole menu and hands both to the status item.
    void refreshMenu();
    // Title of the vocabulary row.
    static std::string vocabMenuTitle();

private:
    struct ChangingRows {
        platform::MenuRowPtr accessibilityMenuItem;
        platform::MenuRowPtr recordKeyNoticeItem;
        platform::MenuRowPtr globeKeyMenuItem;
        platform::MenuRowPtr vocabMenuItem;
    };
    static void menuWillOpen(const ChangingRows& rows);
};

} // namespace veskaro
