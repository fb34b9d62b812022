#pragma once

#include "platform/FrontmostApplication.h"

#include <functional>
#include <map>

namespace veskaro::test {

class FakeFrontmostApplication final : public platform::FrontmostApplication {
public:
    std::optional<std::int32_t> frontmost;
    std::map<std::int32_t, std::string> bundles;
    std::int32_t ownPid = 1;
    std::function<void()> onFrontmostQuery;

    std::optional<std::int32_t> frontmostPid() override
    {
        if (onFrontmostQuery)
            onFrontmostQuery();
        return frontmost;
    }
    std::optional<std::string> bundleIdentifier(std::int32_t pid) override
    {
        auto found = bundles.find(pid);
        return found == bundles.end() ? std::nullopt : std::optional(found->second);
    }
    std::int32_t currentPid() override { return ownPid; }
};

} // namespace veskaro::test
