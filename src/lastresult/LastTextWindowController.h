#pragma once

#include <QPointer>

#include <optional>
#include <string>

class QWidget;

namespace veskaro {

// The window with the latest dictation's status, detail and text. One window, made at the first show
// and kept for the whole run; every show replaces its content. Main thread only.
class LastTextWindowController {
public:
    static LastTextWindowController& shared();

    // Shows the values the application controller keeps for the latest dictation and brings the window
    // to the front. The content is not updated while the window stays open.
    void show(const std::optional<std::string>& text, bool canRetry, const std::string& status,
        const std::optional<std::string>& detail);

    QWidget* window() const { return window_; }

private:
    LastTextWindowController() = default;
    void makeWindow();

    QPointer<QWidget> window_;
};

} // namespace veskaro
