#pragma once

#include "platform/Installed.h"

#include <string>

namespace veskaro::platform {

// Update images. On Linux an image is an archive whose contents are unpacked at the mount point
// (a "mount"), refusing anything that could reach outside it. Any thread; both calls block.
class DiskImages {
public:
    virtual ~DiskImages() = default;
    // Makes the image's contents appear in the existing, empty folder. False when the image cannot be
    // read or holds an entry that is refused; nothing then stays attached.
    virtual bool attach(const std::string& image, const std::string& mountPoint) = 0;
    // Takes the contents away again, leaving the empty folder. Never fails.
    virtual void detach(const std::string& mountPoint) = 0;
};

inline DiskImages& diskImages() { return Installed<DiskImages>::get(); }

} // namespace veskaro::platform
