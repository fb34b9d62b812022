#include "support/FakeKeyboardEvents.h"

namespace veskaro::test {

std::optional<platform::KeyboardEvent> FakeKeyboardEvents::create(const platform::KeyboardEvent& request)
{
    if (refuseCreate)
        return std::nullopt;
    platform::KeyboardEvent event = request;
    if (event.unicodeString.size() > carriedUnits)
        event.unicodeString.resize(carriedUnits);
    return event;
}

bool FakeKeyboardEvents::post(const platform::KeyboardEvent& event)
{
    if (refusePost)
        return false;
    posted.push_back(event);
    if (onPost)
        onPost(event);
    return true;
}

std::size_t FakeKeyboardEvents::type(
    const std::vector<std::u16string>& characters, const std::function<bool()>& mayContinue)
{
    if (refuseCreate)
        return 0;
    std::size_t typed = 0;
    for (const auto& character : characters) {
        if ((mayContinue && !mayContinue()) || !post({ platform::spaceKeyCode, true, 0, 0, character }))
            break;
        post({ platform::spaceKeyCode, false, 0, 0, character });
        ++typed;
    }
    return typed;
}

std::u16string FakeKeyboardEvents::typed() const
{
    std::u16string text;
    for (const auto& event : posted)
        if (event.keyDown)
            text += event.unicodeString;
    return text;
}

int FakeKeyboardEvents::pasteKeyDowns() const
{
    int count = 0;
    for (const auto& event : posted)
        count += event.keyDown && event.virtualKey == platform::vKeyCode && event.flags == platform::commandFlag;
    return count;
}

} // namespace veskaro::test
