#pragma once

#include "platform/Dispatch.h"
#include "settings/VoiceSettingsModel.h"
#include "settings/VoiceSettingsSection.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

namespace veskaro {

class VoiceSettingsRootView;

// A callback of the controller that is also the model's: assigning it stores the same callable in both,
// and the views call the model's copy.
template <class Signature> class VoiceSettingsCallback {
public:
    explicit VoiceSettingsCallback(std::function<Signature>& mirror)
        : mirror_(mirror)
    {
    }
    VoiceSettingsCallback& operator=(std::function<Signature> callable)
    {
        own_ = callable;
        mirror_ = std::move(callable);
        return *this;
    }
    explicit operator bool() const { return static_cast<bool>(own_); }
    template <class... Args> void operator()(Args&&... args) const { own_(std::forward<Args>(args)...); }

private:
    std::function<Signature> own_;
    std::function<Signature>& mirror_;
};

// The one settings window: made at its first show and kept for the whole run; closing it only hides
// it, so its place, size and open sheets survive. While it is on screen the live state is refreshed
// every 2 s; while it is hidden nothing runs. Main thread only.
class VoiceSettingsWindowController {
    // First, so that the callbacks below can mirror into it.
    VoiceSettingsModel model_;

public:
    static VoiceSettingsWindowController& shared();

    VoiceSettingsModel& model() { return model_; }

    // Run after the window stored a changed setting.
    VoiceSettingsCallback<void()> onChanged { model_.onChanged };
    VoiceSettingsCallback<void()> onShowLatestResult { model_.onShowLatestResult };
    // True while the key recorder captures keys.
    VoiceSettingsCallback<void(bool)> onKeyCaptureChanged { model_.onKeyCaptureChanged };

    void show(VoiceSettingsSection section = VoiceSettingsSection::settings);
    // Re-reads the stored settings once the window has been made; nothing before.
    void reload();
    // The settings section with the key recorder open on the first recording key.
    void showKeyRecorder();
    // Ctrl+, and Ctrl+W in the application's windows (the fields bring their own editing commands).
    void installEditMenuIfNeeded();
    // Closes the window as its close button does: it only goes off screen.
    void close();

    // The window, absent until the first show.
    QWidget* window() const { return window_; }
    VoiceSettingsRootView* rootView() const;
    bool isShown() const;
    std::optional<VoiceSettingsSection> section() const;
    bool isKeyRecorderOpen() const;
    bool isRefreshing() const { return refresh_ != nullptr; }

    static constexpr double refreshInterval = 2.0;

private:
    VoiceSettingsWindowController() = default;
    void makeWindow();
    void windowShown();
    void windowHidden();

    QPointer<QWidget> window_;
    QPointer<VoiceSettingsRootView> root_;
    platform::WorkItemPtr refresh_;

    friend class VoiceSettingsWindow;
};

} // namespace veskaro
