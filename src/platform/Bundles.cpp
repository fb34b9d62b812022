#include "platform/Bundles.h"

namespace veskaro::platform {

PropertyList Bundles::mainInfoDictionary()
{
    auto bundle = mainBundlePath();
    if (!bundle)
        return {};
    return readPropertyList(*bundle + "/Contents/Info.plist").value_or(PropertyList {});
}

} // namespace veskaro::platform
