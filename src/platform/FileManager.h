#pragma once

#include "platform/Installed.h"

#include <optional>
#include <string>

namespace veskaro::platform {

// File operations that go beyond the standard library. Any thread.
class FileManager {
public:
    virtual ~FileManager() = default;
    // Whether this user may create and remove entries in the folder.
    virtual bool isWritableFolder(const std::string& path) = 0;
    // Copies a folder with everything inside to a path where nothing exists yet, keeping permission
    // bits and symbolic links as links. False on any failure; what was copied is then left as it is.
    virtual bool copyTree(const std::string& from, const std::string& to) = 0;
    // Replaces the file's content in one step (a temporary file beside it, synced, renamed over it),
    // readable and writable by this user only. An errno value on failure; the old file is then kept.
    virtual std::optional<int> writeAtomically(const std::string& path, const std::string& content) = 0;
    // The user's folder for temporary files.
    virtual std::string temporaryDirectory() = 0;
};

inline FileManager& fileManager() { return Installed<FileManager>::get(); }

} // namespace veskaro::platform
