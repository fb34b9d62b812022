#pragma once

#include "platform/Application.h"

namespace veskaro::platform::linux_impl {

// The QApplication of the process; alerts are QMessageBox dialogs.
class QtApplication final : public Application {
public:
    void activate() override;
    int runModalAlert(const std::string& message, const std::string& informativeText,
        const std::vector<std::string>& buttons) override;
    void terminate() override;
};

} // namespace veskaro::platform::linux_impl
