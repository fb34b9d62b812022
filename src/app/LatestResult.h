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

    void report(std::string status, std::optional<std::string> detail = std::nullopt)
    {
        lastResultStatus = std::move(status);
        lastResultDetail = std::move(detail);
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
    // A line that became known after the outcome was shown joins the detail, once.
    void addDetailLine(const std::string& line)
    {
        if (lastResultDetail && lastResultDetail->find(line) != std::string::npos)
            return;
        lastResultDetail = lastResultDetail ? *lastResultDetail + "\n" + line : line;
    }
};

} // namespace veskaro
