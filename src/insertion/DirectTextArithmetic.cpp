#include "insertion/DirectTextInput.h"
#include "insertion/DirectUtf16.h"

namespace veskaro {

using platform::AXRange;

std::string_view rawValue(DirectInputStrategy strategy)
{
    switch (strategy) {
    case DirectInputStrategy::selectedTextFirst:
        return "AXSelectedText優先";
    case DirectInputStrategy::unicodeFirst:
        return "Unicode優先";
    case DirectInputStrategy::automaticPaste:
        return "自動貼付(元復元)";
    }
    return {};
}

std::optional<DirectInputStrategy> directInputStrategy(std::string_view raw)
{
    for (auto strategy : { DirectInputStrategy::selectedTextFirst, DirectInputStrategy::unicodeFirst,
             DirectInputStrategy::automaticPaste })
        if (rawValue(strategy) == raw)
            return strategy;
    return std::nullopt;
}

DirectLineBreaks lineBreaksForMode(std::string_view modeKey)
{
    return modeKey == "mail" || modeKey == "bullets" || modeKey == "minutes" ? DirectLineBreaks::keepWhenPasting
                                                                             : DirectLineBreaks::replace;
}

namespace {

bool usable(const std::u16string& value, AXRange range)
{
    if (range.location < 0 || range.length < 0 || range.location > utf16::length(value)
        || range.length > utf16::length(value) - range.location)
        return false;
    return utf16::isCharacterBoundary(value, range.location)
        && utf16::isCharacterBoundary(value, range.location + range.length);
}

bool isControlOrFunctionKey(char32_t scalar)
{
    return scalar < 0x20 || (scalar >= 0x7F && scalar <= 0x9F) || scalar == 0x2028 || scalar == 0x2029
        || (scalar >= 0xF700 && scalar <= 0xF747);
}

} // namespace

namespace DirectTextInput {

std::u16string prepareText(const std::u16string& text, DirectLineBreaks lineBreaks)
{
    bool keepLines = lineBreaks == DirectLineBreaks::keepWhenPasting;
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // the line feed that follows stands for both
        if (keepLines && (unit == u'\n' || unit == u'\r' || unit == 0x2028 || unit == 0x2029))
            out.push_back(u'\n');
        else
            out.push_back(isControlOrFunctionKey(unit) ? u' ' : unit);
    }
    return out;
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
