#pragma once

#include "platform/StatusItem.h"

#include <QObject>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace veskaro::platform::linux_impl {

// The status item as a tray icon (StatusNotifierItem or the XEmbed tray, whichever the desktop has).
// Its menu is built afresh from the rows every time it opens.
class QtStatusItem final : public QObject, public StatusItem {
    Q_OBJECT
public:
    QtStatusItem();
    ~QtStatusItem() override;

    void setVisible(bool visible) override;
    void setImage(const std::string& symbolName, std::optional<Color> tint, bool isTemplate) override;
    void setToolTip(const std::string& text) override;
    void setMenu(std::shared_ptr<Menu> menu) override;

    // The menu the tray opens.
    QMenu& contextMenu() const { return *qmenu_; }

private:
    void rebuild();

    std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<QMenu> qmenu_;
    std::shared_ptr<Menu> menu_;
    bool visible_ = false;
};

} // namespace veskaro::platform::linux_impl
