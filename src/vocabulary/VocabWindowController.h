#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <string>

namespace veskaro {

class VocabWindow;

// The plain-text vocabulary editor: one window, made on first show and kept for the whole run, that
// edits the stored vocabulary text as typed and saves it unless it was changed elsewhere meanwhile.
// Main thread only.
class VocabWindowController : public QObject {
public:
    static VocabWindowController& shared();

    // Opens the window (filled from the store when it was closed) or brings it to the front.
    void show();

    // Run after every save with the number of entries of the saved text.
    std::function<void(int)> onSaved;

    // Stores the text as typed and closes the window; when the stored vocabulary changed since the
    // window was filled, shows the conflict alert instead and stores nothing. A text the store could not
    // keep stays in the open window, with the failure in the status line, and onSaved does not run.
    void saveVocab();
    // Closes the window; unsaved edits are dropped.
    void cancelEditing();

    VocabWindow* window() const { return window_; }
    // The stored text as it was when the window was last filled.
    const std::string& loadedText() const { return loadedText_; }

private:
    VocabWindowController() = default;
    void fillFromStore();
    void updateStatus();

    QPointer<VocabWindow> window_;
    std::string loadedText_;
};

} // namespace veskaro
