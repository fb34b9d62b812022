#include "support/FakeDesktop.h"

#include "insertion/DirectUtf16.h"

namespace veskaro::test {

FakeDesktop::FakeDesktop()
{
    keyboard.onPost = [this](const platform::KeyboardEvent& event) { deliver(event); };
}

std::shared_ptr<FakeElement> FakeDesktop::openField(
    std::int32_t pid, std::u16string value, platform::AXRange selection, std::string bundle)
{
    workspace.frontmost = pid;
    workspace.bundles[pid] = std::move(bundle);
    return accessibility.addField(pid, std::move(value), selection);
}

void FakeDesktop::deliver(const platform::KeyboardEvent& event)
{
    if (!event.keyDown)
        return;
    type(event);
    if (afterKeyDown)
        afterKeyDown(++keyDowns_);
}

void FakeDesktop::type(const platform::KeyboardEvent& event)
{
    if (!workspace.frontmost)
        return;
    auto field = accessibility.focused(*workspace.frontmost);
    if (!field || !field->isText)
        return;
    if (event.virtualKey == platform::vKeyCode && event.flags == platform::commandFlag) {
        auto text = pasteboard.plainText();
        if (!text)
            return;
        std::u16string pasted = utf16::fromUtf8(*text);
        field->insertAtSelection(field->pasteTransform ? field->pasteTransform(pasted) : pasted);
        return;
    }
    field->insertAtSelection(event.unicodeString);
}

} // namespace veskaro::test
