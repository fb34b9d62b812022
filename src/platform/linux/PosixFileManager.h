#pragma once

#include "platform/FileManager.h"

namespace veskaro::platform::linux_impl {

class PosixFileManager : public FileManager {
public:
    bool isWritableFolder(const std::string& path) override;
    bool copyTree(const std::string& from, const std::string& to) override;
    std::optional<int> writeAtomically(const std::string& path, const std::string& content) override;
    std::string temporaryDirectory() override;
};

} // namespace veskaro::platform::linux_impl
