#pragma once

#include "platform/MotionPreference.h"

#include <cstdint>
#include <functional>
#include <map>

typedef struct _GSettings GSettings;

namespace veskaro::platform::linux_impl {

// Reduce motion is GNOME's "enable-animations" of org.gnome.desktop.interface turned off. Read when
// first asked, then kept up to date from GSettings' change signal, which arrives through the GLib main
// context that Qt's event loop runs. Where the schema or the key is not installed nothing is reduced and nothing
// changes (the schema is looked up first: opening a missing one would abort the process).
class GSettingsMotionPreference final : public MotionPreference {
public:
    GSettingsMotionPreference();
    ~GSettingsMotionPreference() override;
    GSettingsMotionPreference(const GSettingsMotionPreference&) = delete;
    GSettingsMotionPreference& operator=(const GSettingsMotionPreference&) = delete;

    bool reduceMotion() const override;
    std::uint64_t addObserver(std::function<void()> changed) override;
    void removeObserver(std::uint64_t token) override;

    // Whether the desktop has the setting at all.
    bool available() const;

private:
    static void changed(GSettings* settings, const char* key, void* self);
    // The settings are opened when first asked about.
    void open() const;
    void read() const;

    mutable bool opened_ = false;
    mutable GSettings* settings_ = nullptr;
    mutable unsigned long handler_ = 0;
    mutable bool reduce_ = false;
    std::map<std::uint64_t, std::function<void()>> observers_;
    std::uint64_t next_ = 1;
};

} // namespace veskaro::platform::linux_impl
