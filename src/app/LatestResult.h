#pragma once

#include "insertion/DirectInputTypes.h"

#include <optional>
#include <string>

namespace veskaro {

// What the dictations of this run left behind: the status line, detail and text of the last one for the
// last-result window, the text paste-last inserts again, and what undo needs. Kept for the run only.
struct LatestResult {
    // What the last confirmed insertion changed, and when (uptime: the undo window is elapsed time).
    std::optional<DirectInputReceipt> lastInsertionReceipt;
    std::optional<double> lastInsertedAt;
    // The text paste-last inserts, and its writing mode (whose line-break rule the paste keeps).
    std::optional<std::string> latestText;
    std::string latestTextMode;
    // The last insertion was blocked, so inserting the text again may help.
    bool retryEnabled = false;
    std::string lastResultStatus = "まだ音声入力していません";
    std::optional<std::string> lastResultDetail;
    std::optional<std::string> lastResultText;

    // The insertion whose outcome the status and detail tell (numbered from 1 in the run); 0 while
    // they tell anything else.
    unsigned shownInsertion = 0;
    // A saved clipboard that could not be put back after its insertion's outcome was shown: that
    // insertion, its text and the diagnostic line saying so. The newest stays for the run, so that no
    // later result hides it.
    struct LostClipboard {
        unsigned insertion = 0;
        std::string text;
        std::string line;
    };
    std::optional<LostClipboard> lostClipboard;

    void report(std::string status, std::optional<std::string> detail = std::nullopt)
    {
        lastResultStatus = std::move(status);
        lastResultDetail = std::move(detail);
        shownInsertion = 0;
    }
    void forgetInsertion()
    {
        lastInsertionReceipt.reset();
        lastInsertedAt.reset();
    }
    // A receipt from less than `window` seconds before `now`.
    bool canUndo(double now, double window) const
    {
        return lastInsertionReceipt && lastInsertedAt && now - *lastInsertedAt < window;
    }
    // The detail as the last-result window shows it: with the lost clipboard's line, named by the text
    // of its own insertion when that is not the one shown.
    std::optional<std::string> detail() const;
};

} // namespace veskaro
