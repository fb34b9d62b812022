#pragma once

#include "platform/Installed.h"

#include <string>
#include <vector>

namespace veskaro::platform {

// The application object: activation, modal alerts and ending the run. Main thread only.
class Application {
public:
    virtual ~Application() = default;
    // Brings the application's windows in front of other applications.
    virtual void activate() = 0;
    // A modal alert with buttons in the given order; answers the index of the button chosen, or -1
    // when the alert was closed without one.
    virtual int runModalAlert(
        const std::string& message, const std::string& informativeText, const std::vector<std::string>& buttons)
        = 0;
    // Ends the event loop; the process then exits.
    virtual void terminate() = 0;
};

inline Application& application() { return Installed<Application>::get(); }

} // namespace veskaro::platform
