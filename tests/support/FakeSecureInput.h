#pragma once

#include "platform/SecureInput.h"

namespace veskaro::test {

class FakeSecureInput final : public platform::SecureInput {
public:
    bool enabled = false;
    bool isSecureEventInputEnabled() override { return enabled; }
};

} // namespace veskaro::test
