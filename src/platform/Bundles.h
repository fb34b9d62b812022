#pragma once

#include "platform/Installed.h"

#include <map>
#include <optional>
#include <string>

namespace veskaro::platform {

// The text values of a property list's top-level dictionary; values of other types are left out.
using PropertyList = std::map<std::string, std::string>;

// Application bundles: "<name>.app/Contents/{Info.plist, MacOS/<executable>, ...}". Any thread.
class Bundles {
public:
    virtual ~Bundles() = default;
    // The bundle this process runs from, or none for an executable outside a bundle.
    virtual std::optional<std::string> mainBundlePath() = 0;
    // The dictionary of a property-list file, or none when it cannot be read or holds no dictionary.
    virtual std::optional<PropertyList> readPropertyList(const std::string& path) = 0;

    // The running bundle's "Contents/Info.plist"; empty for an executable outside a bundle.
    PropertyList mainInfoDictionary();
};

inline Bundles& bundles() { return Installed<Bundles>::get(); }

} // namespace veskaro::platform
