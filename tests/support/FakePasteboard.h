#pragma once

#include "platform/Pasteboard.h"

#include <functional>
#include <set>

namespace veskaro::test {

// An in-memory general pasteboard that other "applications" may change at any moment.
class FakePasteboard final : public platform::Pasteboard {
public:
    std::int64_t count = 1;
    std::optional<std::vector<platform::PasteboardItem>> items = std::vector<platform::PasteboardItem> {};
    bool unreadable = false;
    std::set<std::string> refusedTypes;
    bool refuseWrites = false;
    // Writes store something else than they were given (a platform that converts).
    bool garbleWrites = false;
    // Runs inside clearContents / after writeItems, as if another process acted right then.
    std::function<void()> afterClear;
    std::function<void()> afterWrite;
    int clears = 0;

    // Another application copies.
    void copy(std::vector<platform::PasteboardItem> newItems);
    void copyText(const std::string& text);
    // The first plain-text representation, if any.
    std::optional<std::string> plainText() const;

    std::int64_t changeCount() override { return count; }
    std::optional<std::vector<platform::PasteboardItem>> readItems() override;
    bool accepts(const platform::PasteboardRepresentation& representation) override;
    std::int64_t clearContents() override;
    bool writeItems(const std::vector<platform::PasteboardItem>& newItems) override;
};

platform::PasteboardItem textItem(const std::string& text);

} // namespace veskaro::test
