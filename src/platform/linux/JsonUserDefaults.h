#pragma once

#include "platform/UserDefaults.h"

#include <filesystem>
#include <map>
#include <mutex>

namespace veskaro::platform::linux_impl {

// User defaults in one JSON file, read once into memory; every write replaces the file atomically
// (temporary file in the same folder, fsync, rename; mode 0600).
// A settings file that is a symbolic link stays one: a write replaces the file it points to.
// A file that cannot be read in full (truncated, not JSON, values of unknown form, larger than 8 MiB, or
// no regular file at all: a FIFO, a device, a folder) is never overwritten:
// it is renamed to "<name>.unreadable-<time>" beside the new one, the values that could be read are kept,
// and the rest read as missing. If it cannot be renamed, this run writes nothing to disk.
class JsonUserDefaults final : public UserDefaults {
public:
    explicit JsonUserDefaults(std::filesystem::path file);

    // $XDG_CONFIG_HOME/veskaro-voice/defaults.json, or ~/.config/veskaro-voice/defaults.json.
    static std::filesystem::path standardPath();

    std::optional<DefaultsValue> object(const std::string& key) const override;
    bool setObject(const std::string& key, const DefaultsValue& value) override;
    bool removeObject(const std::string& key) override;

    // Where the unreadable file found at start was kept; empty when there was none.
    std::filesystem::path keptUnreadableFile() const;

private:
    void load();
    bool storeLocked();

    const std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::map<std::string, DefaultsValue> values_;
    std::filesystem::path keptUnreadable_;
    bool diskLocked_ = false;
};

} // namespace veskaro::platform::linux_impl
