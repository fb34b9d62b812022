#pragma once

#include "platform/StatusItem.h"

namespace veskaro::test {

struct StatusImage {
    std::string symbol;
    std::optional<platform::Color> tint;
    bool isTemplate = false;
};

// Keeps what the status item was given; open() runs the menu's willOpen as the platform does.
class FakeStatusItem final : public platform::StatusItem {
public:
    void setVisible(bool shown) override { visible = shown; }
    void setImage(const std::string& symbolName, std::optional<platform::Color> tint, bool isTemplate) override
    {
        images.push_back({ symbolName, tint, isTemplate });
    }
    void setToolTip(const std::string& text) override { toolTip = text; }
    void setMenu(std::shared_ptr<platform::Menu> newMenu) override { menu = std::move(newMenu); }
    bool isHostAvailable() const override { return hostAvailable; }

    void open()
    {
        if (menu && menu->willOpen)
            menu->willOpen();
    }
    // The first row, searched into submenus, whose title is `title`; null when none.
    platform::MenuRowPtr row(const std::string& title) const;
    std::string symbol() const { return images.empty() ? std::string() : images.back().symbol; }

    bool visible = false;
    bool hostAvailable = true;
    std::vector<StatusImage> images;
    std::string toolTip;
    std::shared_ptr<platform::Menu> menu;
};

} // namespace veskaro::test
