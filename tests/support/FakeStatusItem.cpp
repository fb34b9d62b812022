#include "support/FakeStatusItem.h"

namespace veskaro::test {

namespace {
platform::MenuRowPtr find(const std::vector<platform::MenuRowPtr>& rows, const std::string& title)
{
    for (const auto& row : rows) {
        if (!row->separator && row->title == title)
            return row;
        if (auto inner = find(row->submenu, title))
            return inner;
    }
    return nullptr;
}
} // namespace

platform::MenuRowPtr FakeStatusItem::row(const std::string& title) const
{
    return menu ? find(menu->rows, title) : nullptr;
}

} // namespace veskaro::test
