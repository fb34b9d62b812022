#include "insertion/DirectInputTypes.h"

namespace veskaro {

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

} // namespace veskaro
