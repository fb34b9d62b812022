#include "insertion/DirectTextArithmetic.h"

#include "insertion/DirectUtf16.h"
#include "platform/TypeableText.h"

namespace veskaro {

using platform::AXRange;

namespace {

bool usable(const std::u16string& value, AXRange range)
{
    if (range.location < 0 || range.length < 0 || range.location > utf16::length(value)
        || range.length > utf16::length(value) - range.location)
        return false;
    return utf16::isCharacterBoundary(value, range.location)
        && utf16::isCharacterBoundary(value, range.location + range.length);
}

} // namespace

namespace DirectTextInput {

std::u16string prepareText(const std::u16string& text, DirectLineBreaks lineBreaks)
{
    return platform::typeableText(text, lineBreaks == DirectLineBreaks::keepWhenPasting);
}

std::optional<std::u16string> replacement(const std::u16string& value, AXRange range, const std::u16string& text)
{
    if (!usable(value, range))
        return std::nullopt;
    return value.substr(0, range.location) + text + value.substr(range.location + range.length);
}

std::optional<std::u16string> substring(const std::u16string& value, AXRange range)
{
    if (!usable(value, range))
        return std::nullopt;
    return value.substr(range.location, range.length);
}

std::optional<std::u16string> insertionContentRest(
    const std::u16string& value, const std::u16string& original, AXRange selection, const std::u16string& text)
{
    if (!usable(original, selection))
        return std::nullopt;
    std::u16string head = original.substr(0, selection.location) + text;
    std::u16string tail = original.substr(selection.location + selection.length);
    if (value.size() < head.size() || value.compare(0, head.size(), head) != 0)
        return std::nullopt;
    std::u16string rest = value.substr(head.size());
    // The field may have lost part of the old tail, but it must not have gained anything.
    if (rest.size() > tail.size() || tail.compare(tail.size() - rest.size(), rest.size(), rest) != 0)
        return std::nullopt;
    return utf16::repaired(rest);
}

} // namespace DirectTextInput

} // namespace veskaro
