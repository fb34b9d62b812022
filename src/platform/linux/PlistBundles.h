#pragma once

#include "platform/Bundles.h"

#include <mutex>

namespace veskaro::platform::linux_impl {

// The running bundle is found from the executable's path, "<B>.app/Contents/MacOS/<exe>" with
// "<B>.app/Contents/Info.plist" beside; property lists are XML plists.
class PlistBundles final : public Bundles {
public:
    // `executable` stands in for /proc/self/exe (tests).
    explicit PlistBundles(std::optional<std::string> executable = std::nullopt)
        : executable_(std::move(executable))
    {
    }

    std::optional<std::string> mainBundlePath() override;
    std::optional<PropertyList> readPropertyList(const std::string& path) override;

    // The bundle an executable lies in, if any.
    static std::optional<std::string> bundleOf(const std::string& executable);

private:
    std::optional<std::string> executable_;
    std::once_flag found_;
    std::optional<std::string> bundle_;
};

} // namespace veskaro::platform::linux_impl
