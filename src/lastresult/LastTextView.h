#pragma once

#include <functional>
#include <optional>
#include <string>

namespace veskaro {

// What one opening of the last-result window shows. Built afresh at every opening; never changes.
struct LastTextView {
    std::optional<std::string> text; // the recognised text of the latest dictation
    bool canRetry = false; // the text can still be inserted with the paste-last key
    std::string status;
    std::optional<std::string> detail;
    std::function<void()> close;

    // A text counts only when something is left after trimming white space and line breaks.
    bool hasText() const;
    std::string displayedStatus() const;
    std::optional<std::string> displayedDetail() const;
    // The hint that the paste-last key inserts the text, given the stored paste-last switch and the
    // key's display name; none when the key would not insert it.
    std::optional<std::string> pasteHint(bool pasteLastEnabled, const std::string& keyName) const;
};

} // namespace veskaro
