#include "FakeWorkspace.h"

namespace veskaro::test {

bool FakeWorkspace::openSettingsPane(const std::string& paneId, const std::optional<std::string>& anchor)
{
    panes.push_back({ paneId, anchor });
    return !failingPanes.contains(paneId);
}

bool FakeWorkspace::openURL(const std::string& url)
{
    urls.push_back(url);
    return !failingURLs.contains(url);
}

bool FakeWorkspace::openApplication(const std::string& bundlePath)
{
    applications.push_back(bundlePath);
    return !failingApplications.contains(bundlePath);
}

} // namespace veskaro::test
