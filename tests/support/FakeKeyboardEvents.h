#pragma once

#include "platform/KeyboardEvents.h"

#include <functional>
#include <vector>

namespace veskaro::test {

// Records what is posted and hands each event to `onPost` (the fake desktop types it into a field).
class FakeKeyboardEvents final : public platform::KeyboardEvents {
public:
    std::vector<platform::KeyboardEvent> posted;
    std::function<void(const platform::KeyboardEvent&)> onPost;
    bool refuseCreate = false;
    bool refusePost = false;
    // Events keep at most this many units of their string, as a platform with a shorter limit would.
    std::size_t carriedUnits = platform::maximumUnicodeStringLength;

    std::optional<platform::KeyboardEvent> create(const platform::KeyboardEvent& request) override;
    bool post(const platform::KeyboardEvent& event) override;
    void endText() override { ++endedTexts; }
    // Posts each character's key pair through `post`.
    std::size_t type(const std::vector<std::u16string>& characters, const std::function<bool()>& mayContinue) override;
    int endedTexts = 0;

    // The strings of the posted key-down events, concatenated.
    std::u16string typed() const;
    int pasteKeyDowns() const;
};

} // namespace veskaro::test
