#pragma once

#include "platform/DiskImages.h"

#include <cstdint>

namespace veskaro::platform::linux_impl {

// An update image is a tar or zip archive (optionally compressed) read with libarchive. Only what
// lies under "VESKARO Voice.app/" is unpacked; other entries are skipped. The whole image is refused
// for an absolute path, a ".." or "." component, a hard link, a device, FIFO or socket, a symbolic link
// that is absolute or leads out of the bundle, an entry that would be written through a link or over
// an earlier one, and past the limits below. Permission bits are kept without set-id and sticky bits;
// owners are not.
class ArchiveDiskImages final : public DiskImages {
public:
    struct Limits {
        std::uint64_t totalBytes = 1ull << 30;
        std::uint64_t entries = 100'000;
    };
    ArchiveDiskImages() = default;
    explicit ArchiveDiskImages(Limits limits)
        : limits_(limits)
    {
    }

    bool attach(const std::string& image, const std::string& mountPoint) override;
    void detach(const std::string& mountPoint) override;

private:
    Limits limits_;
};

} // namespace veskaro::platform::linux_impl
