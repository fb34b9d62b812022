#pragma once

#include "platform/Accessibility.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace veskaro::test {

// One accessible object of a fake application. A text element keeps a value and a selection and
// answers "AXValue", "AXSelectedText" and "AXSelectedTextRange" from them; the application shows a
// change `reflectDelay` seconds after it was asked for (on the virtual clock).
class FakeElement : public std::enable_shared_from_this<FakeElement> {
public:
    explicit FakeElement(std::int32_t pid)
        : pid(pid)
    {
    }

    std::int32_t pid;
    std::map<std::string, platform::AXAttributeValue> attributes;
    std::map<std::string, platform::AXError> readErrors; // a listed attribute answers this error
    std::map<std::string, platform::AXError> writeErrors;
    std::map<std::string, platform::AXError> settableErrors;
    std::set<std::string> settable;
    std::optional<platform::AXError> pidError;
    std::vector<std::pair<std::string, platform::AXAttributeValue>> writes;
    double messagingTimeout = 0;

    bool isText = false;
    std::u16string value;
    platform::AXRange selection;
    double reflectDelay = 0;
    // A character of several scalars shows its first scalar first and the rest this much later, as
    // the keys of one character typed one after the other do.
    double scalarDelay = 0;
    // Units of the old text right after the caret that the next change loses (then reset).
    std::size_t dropAfterCaretOnNextChange = 0;
    // What the application makes of a pasted text.
    std::function<std::u16string(const std::u16string&)> pasteTransform;
    // Runs after each write the element accepted (the application reacts to it).
    std::function<void(const std::string& attribute)> afterWrite;

    // Replaces the selection by `text` and puts the caret after it, once the delay has passed.
    void insertAtSelection(const std::u16string& text);
    // The user or the application edits the field at once.
    void set(std::u16string newValue, platform::AXRange newSelection);
    platform::AXUIElement ref();

private:
    void apply(const std::u16string& text);
};

class FakeAccessibility final : public platform::Accessibility {
public:
    FakeAccessibility();

    bool trusted = true;
    std::shared_ptr<FakeElement> systemWide;

    std::shared_ptr<FakeElement> application(std::int32_t pid);
    // A settable text field of the process, focused in its application and system-wide.
    std::shared_ptr<FakeElement> addField(std::int32_t pid, std::u16string value = u"",
        platform::AXRange selection = { 0, 0 }, std::string role = "AXTextField");
    void focus(const std::shared_ptr<FakeElement>& element);
    std::shared_ptr<FakeElement> focused(std::int32_t pid);
    static std::shared_ptr<FakeElement> element(const platform::AXUIElement& ref);
    int setAttributeCalls(const std::string& attribute) const;

    bool isProcessTrusted() override { return trusted; }
    platform::AXUIElement applicationElement(std::int32_t pid) override;
    platform::AXUIElement systemWideElement() override;
    platform::AXError setMessagingTimeout(const platform::AXUIElement& element, double seconds) override;
    platform::AXAttributeRead copyAttributeValue(
        const platform::AXUIElement& element, const std::string& attribute) override;
    platform::AXSettableAnswer isAttributeSettable(
        const platform::AXUIElement& element, const std::string& attribute) override;
    platform::AXError setAttributeValue(const platform::AXUIElement& element, const std::string& attribute,
        const platform::AXAttributeValue& value) override;
    platform::AXPidAnswer pid(const platform::AXUIElement& element) override;

private:
    std::map<std::int32_t, std::shared_ptr<FakeElement>> applications_;
    std::map<std::string, int> setCalls_;
    std::vector<std::shared_ptr<FakeElement>> elements_;
};

} // namespace veskaro::test
