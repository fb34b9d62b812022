#pragma once

#include "platform/LoginItems.h"

namespace veskaro::test {

// A login item that registers unless told to fail, and may be set to wait for approval.
class FakeLoginItems final : public platform::LoginItems {
public:
    platform::LoginItemStatus status() override
    {
        ++statusReads;
        return current;
    }
    std::optional<std::string> registerMainApp() override
    {
        ++registrations;
        if (failure)
            return failure;
        current = needsApproval ? platform::LoginItemStatus::requiresApproval : platform::LoginItemStatus::enabled;
        return std::nullopt;
    }
    std::optional<std::string> unregisterMainApp() override
    {
        ++unregistrations;
        if (failure)
            return failure;
        current = platform::LoginItemStatus::notRegistered;
        return std::nullopt;
    }

    platform::LoginItemStatus current = platform::LoginItemStatus::notRegistered;
    std::optional<std::string> failure; // every change fails with this description
    bool needsApproval = false;
    int registrations = 0;
    int unregistrations = 0;
    int statusReads = 0;
};

} // namespace veskaro::test
