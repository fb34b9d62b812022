#include "support/FakePasteboard.h"

namespace veskaro::test {

platform::PasteboardItem textItem(const std::string& text)
{
    return { { { platform::pasteboardTypeString, { text.begin(), text.end() } } } };
}

void FakePasteboard::copy(std::vector<platform::PasteboardItem> newItems)
{
    ++count;
    items = std::move(newItems);
}

void FakePasteboard::copyText(const std::string& text) { copy({ textItem(text) }); }

std::optional<std::string> FakePasteboard::plainText() const
{
    if (!items)
        return std::nullopt;
    for (const auto& item : *items)
        for (const auto& representation : item.representations)
            if (representation.type == platform::pasteboardTypeString)
                return std::string(representation.data.begin(), representation.data.end());
    return std::nullopt;
}

std::optional<std::vector<platform::PasteboardItem>> FakePasteboard::readItems()
{
    if (unreadable)
        return std::nullopt;
    return items;
}

bool FakePasteboard::accepts(const platform::PasteboardRepresentation& representation)
{
    return !refusedTypes.contains(representation.type);
}

std::int64_t FakePasteboard::clearContents()
{
    ++count;
    ++clears;
    items = std::vector<platform::PasteboardItem> {};
    std::int64_t cleared = count;
    if (afterClear)
        afterClear();
    return cleared;
}

bool FakePasteboard::writeItems(const std::vector<platform::PasteboardItem>& newItems)
{
    if (refuseWrites)
        return false;
    items = newItems;
    if (garbleWrites)
        for (auto& item : *items)
            for (auto& representation : item.representations)
                representation.data.push_back('?');
    if (afterWrite)
        afterWrite();
    return true;
}

} // namespace veskaro::test
