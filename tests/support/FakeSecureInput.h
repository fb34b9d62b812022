#pragma once

#include "platform/SecureInput.h"

#include <functional>

namespace veskaro::test {

class FakeSecureInput final : public platform::SecureInput {
public:
    bool enabled = false;
    // Runs inside each question: a slow check elapses the virtual clock here.
    std::function<void()> whenAsked;
    bool isSecureEventInputEnabled() override
    {
        if (whenAsked)
            whenAsked();
        return enabled;
    }
};

} // namespace veskaro::test
