#include "support/FakeAccessibility.h"

#include "insertion/DirectUtf16.h"
#include "platform/Dispatch.h"

namespace veskaro::test {

using platform::AXError;
using platform::AXRange;
using platform::AXUIElement;

namespace {

struct FakeHandle final : platform::AXElementHandle {
    explicit FakeHandle(const std::shared_ptr<FakeElement>& target)
        : element(target)
        , identity(target.get())
    {
    }
    bool equals(const platform::AXElementHandle& other) const override
    {
        const auto* fake = dynamic_cast<const FakeHandle*>(&other);
        return fake && fake->identity == identity;
    }
    // Weak: elements refer to each other (focus, ancestors); the accessibility fake owns them.
    std::weak_ptr<FakeElement> element;
    const FakeElement* identity;
};

} // namespace

void FakeElement::insertAtSelection(const std::u16string& text)
{
    auto self = shared_from_this();
    auto show = [self, text] {
        std::size_t first = text.size() > 1 && text[0] >= 0xd800 && text[0] <= 0xdbff ? 2 : 1;
        if (self->scalarDelay <= 0 || text.size() <= first)
            return self->apply(text);
        self->apply(text.substr(0, first));
        platform::mainQueue().asyncAfter(self->scalarDelay, [self, rest = text.substr(first)] { self->apply(rest); });
    };
    if (reflectDelay <= 0)
        return show();
    platform::mainQueue().asyncAfter(reflectDelay, show);
}

void FakeElement::apply(const std::u16string& text)
{
    auto location = static_cast<std::size_t>(std::min<std::int64_t>(selection.location, value.size()));
    auto length = static_cast<std::size_t>(std::min<std::int64_t>(selection.length, value.size() - location));
    std::u16string tail = value.substr(location + length);
    tail.erase(0, std::min(dropAfterCaretOnNextChange, tail.size()));
    dropAfterCaretOnNextChange = 0;
    value = value.substr(0, location) + text + tail;
    selection = { static_cast<std::int64_t>(location + text.size()), 0 };
}

void FakeElement::set(std::u16string newValue, AXRange newSelection)
{
    value = std::move(newValue);
    selection = newSelection;
}

AXUIElement FakeElement::ref() { return AXUIElement(std::make_shared<FakeHandle>(shared_from_this())); }

FakeAccessibility::FakeAccessibility()
    : systemWide(std::make_shared<FakeElement>(0))
{
}

std::shared_ptr<FakeElement> FakeAccessibility::application(std::int32_t pid)
{
    auto& app = applications_[pid];
    if (!app)
        app = std::make_shared<FakeElement>(pid);
    return app;
}

std::shared_ptr<FakeElement> FakeAccessibility::addField(
    std::int32_t pid, std::u16string value, AXRange selection, std::string role)
{
    auto field = std::make_shared<FakeElement>(pid);
    elements_.push_back(field);
    field->isText = true;
    field->value = std::move(value);
    field->selection = selection;
    field->attributes["AXRole"] = role;
    field->attributes["AXEnabled"] = true;
    field->settable = { "AXSelectedText", "AXSelectedTextRange", "AXValue" };
    focus(field);
    return field;
}

void FakeAccessibility::focus(const std::shared_ptr<FakeElement>& element)
{
    application(element->pid)->attributes["AXFocusedUIElement"] = element->ref();
    systemWide->attributes["AXFocusedUIElement"] = element->ref();
}

std::shared_ptr<FakeElement> FakeAccessibility::focused(std::int32_t pid)
{
    auto& attributes = application(pid)->attributes;
    auto found = attributes.find("AXFocusedUIElement");
    if (found == attributes.end())
        return nullptr;
    const auto* ref = std::get_if<AXUIElement>(&found->second);
    return ref ? element(*ref) : nullptr;
}

std::shared_ptr<FakeElement> FakeAccessibility::element(const AXUIElement& ref)
{
    const auto* handle = dynamic_cast<const FakeHandle*>(ref.handle());
    return handle ? handle->element.lock() : nullptr;
}

int FakeAccessibility::setAttributeCalls(const std::string& attribute) const
{
    auto found = setCalls_.find(attribute);
    return found == setCalls_.end() ? 0 : found->second;
}

AXUIElement FakeAccessibility::applicationElement(std::int32_t pid) { return application(pid)->ref(); }
AXUIElement FakeAccessibility::systemWideElement() { return systemWide->ref(); }

AXError FakeAccessibility::setMessagingTimeout(const AXUIElement& ref, double seconds)
{
    auto target = element(ref);
    if (!target)
        return AXError::invalidUIElement;
    target->messagingTimeout = seconds;
    return AXError::success;
}

platform::AXAttributeRead FakeAccessibility::copyAttributeValue(const AXUIElement& ref, const std::string& attribute)
{
    auto target = element(ref);
    if (!target)
        return { AXError::invalidUIElement, std::nullopt };
    if (auto error = target->readErrors.find(attribute); error != target->readErrors.end())
        return { error->second, std::nullopt };
    if (target->isText) {
        if (attribute == "AXValue")
            return { AXError::success, utf16::toUtf8(target->value) };
        if (attribute == "AXSelectedTextRange")
            return { AXError::success, target->selection };
        if (attribute == "AXSelectedText") {
            auto location = std::min<std::int64_t>(target->selection.location, target->value.size());
            return { AXError::success, utf16::toUtf8(target->value.substr(location, target->selection.length)) };
        }
    }
    auto found = target->attributes.find(attribute);
    if (found == target->attributes.end())
        return { AXError::attributeUnsupported, std::nullopt };
    return { AXError::success, found->second };
}

platform::AXSettableAnswer FakeAccessibility::isAttributeSettable(const AXUIElement& ref, const std::string& attribute)
{
    auto target = element(ref);
    if (!target)
        return { AXError::invalidUIElement, false };
    if (auto error = target->settableErrors.find(attribute); error != target->settableErrors.end())
        return { error->second, false };
    return { AXError::success, target->settable.contains(attribute) };
}

AXError FakeAccessibility::setAttributeValue(
    const AXUIElement& ref, const std::string& attribute, const platform::AXAttributeValue& value)
{
    ++setCalls_[attribute];
    auto target = element(ref);
    if (!target)
        return AXError::invalidUIElement;
    target->writes.emplace_back(attribute, value);
    if (auto error = target->writeErrors.find(attribute); error != target->writeErrors.end())
        return error->second;
    if (target->isText && attribute == "AXSelectedText")
        target->insertAtSelection(utf16::fromUtf8(std::get<std::string>(value)));
    else if (target->isText && attribute == "AXSelectedTextRange")
        target->selection = std::get<AXRange>(value);
    else
        target->attributes[attribute] = value;
    if (target->afterWrite)
        target->afterWrite(attribute);
    return AXError::success;
}

platform::AXPidAnswer FakeAccessibility::pid(const AXUIElement& ref)
{
    auto target = element(ref);
    if (!target)
        return { AXError::invalidUIElement, 0 };
    if (target->pidError)
        return { *target->pidError, 0 };
    return { AXError::success, target->pid };
}

} // namespace veskaro::test
