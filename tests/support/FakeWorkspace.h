#pragma once

#include "platform/Workspace.h"

#include <set>
#include <vector>

namespace veskaro::test {

// Records what was asked to open; panes, URLs and applications open unless listed as failing.
class FakeWorkspace final : public platform::Workspace {
public:
    bool openSettingsPane(const std::string& paneId, const std::optional<std::string>& anchor) override;
    bool openURL(const std::string& url) override;
    bool openApplication(const std::string& bundlePath) override;

    struct PaneRequest {
        std::string paneId;
        std::optional<std::string> anchor;
        friend bool operator==(const PaneRequest&, const PaneRequest&) = default;
    };
    std::vector<PaneRequest> panes;
    std::vector<std::string> urls;
    std::vector<std::string> applications;
    std::set<std::string> failingPanes;
    std::set<std::string> failingURLs;
    std::set<std::string> failingApplications;
};

} // namespace veskaro::test
