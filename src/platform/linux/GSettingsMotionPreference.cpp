#include "platform/linux/GSettingsMotionPreference.h"

// Before any Qt header: Qt's keyword macros break GLib's `signals` members.
#include <gio/gio.h>

#include "platform/linux/Logging.h"

#include <vector>

namespace veskaro::platform::linux_impl {

namespace {

constexpr const char* schemaId = "org.gnome.desktop.interface";
constexpr const char* animationsKey = "enable-animations";

} // namespace

GSettingsMotionPreference::GSettingsMotionPreference() = default;

// GSettings loads its backend (dconf and its bus connection) when first opened: not at start, where
// nothing shows motion before the tray and the keys are ready.
void GSettingsMotionPreference::open() const
{
    if (opened_)
        return;
    opened_ = true;
    GSettingsSchemaSource* source = g_settings_schema_source_get_default(); // not owned
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, schemaId, TRUE) : nullptr;
    if (!schema) {
        qCDebug(logDesktop) << "no" << schemaId << "settings schema: motion is not reduced";
        return;
    }
    if (g_settings_schema_has_key(schema, animationsKey)) {
        settings_ = g_settings_new_full(schema, nullptr, nullptr);
        handler_ = g_signal_connect(settings_, "changed::enable-animations",
            G_CALLBACK(&GSettingsMotionPreference::changed), const_cast<GSettingsMotionPreference*>(this));
        read();
    }
    g_settings_schema_unref(schema);
}

GSettingsMotionPreference::~GSettingsMotionPreference()
{
    if (!settings_)
        return;
    g_signal_handler_disconnect(settings_, handler_);
    g_object_unref(settings_);
}

bool GSettingsMotionPreference::reduceMotion() const
{
    open();
    return reduce_;
}

bool GSettingsMotionPreference::available() const
{
    open();
    return settings_ != nullptr;
}

void GSettingsMotionPreference::read() const { reduce_ = !g_settings_get_boolean(settings_, animationsKey); }

void GSettingsMotionPreference::changed(GSettings*, const char*, void* self)
{
    auto* preference = static_cast<GSettingsMotionPreference*>(self);
    const bool before = preference->reduce_;
    preference->read();
    if (preference->reduce_ == before)
        return;
    // Observers may come and go while they are told.
    std::vector<std::uint64_t> tokens;
    for (const auto& entry : preference->observers_)
        tokens.push_back(entry.first);
    for (std::uint64_t token : tokens) {
        auto found = preference->observers_.find(token);
        if (found == preference->observers_.end())
            continue;
        auto observer = found->second;
        observer();
    }
}

std::uint64_t GSettingsMotionPreference::addObserver(std::function<void()> changed)
{
    open();
    observers_.emplace(next_, std::move(changed));
    return next_++;
}

void GSettingsMotionPreference::removeObserver(std::uint64_t token) { observers_.erase(token); }

} // namespace veskaro::platform::linux_impl
