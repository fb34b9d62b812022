#pragma once

#include "platform/StatusItem.h"

#include <QIcon>
#include <QObject>

#include <map>
#include <memory>
#include <tuple>

class QImage;
class QMenu;
class QSystemTrayIcon;

namespace veskaro::platform::linux_impl {

// One symbol of the tray icon, `size` pixels square. Every symbol carries an outline in the opposite
// lightness of its fill, so that it reads on light and dark panels alike; a template symbol is a light
// glyph with a dark outline.
QImage drawStatusSymbol(const std::string& symbolName, std::optional<Color> tint, bool isTemplate, int size);

// The status item as a tray icon (StatusNotifierItem or the XEmbed tray, whichever the desktop has).
// Either button opens the menu, which is built afresh from the rows every time it opens. Each symbol is
// drawn once and kept.
class QtStatusItem final : public QObject, public StatusItem {
    Q_OBJECT
public:
    QtStatusItem();
    ~QtStatusItem() override;

    void setVisible(bool visible) override;
    void setImage(const std::string& symbolName, std::optional<Color> tint, bool isTemplate) override;
    void setToolTip(const std::string& text) override;
    void setMenu(std::shared_ptr<Menu> menu) override;
    bool isHostAvailable() const override;

    // The menu the tray opens.
    QMenu& contextMenu() const { return *qmenu_; }

private:
    void rebuild();
    const QIcon& icon(const std::string& symbolName, std::optional<Color> tint, bool isTemplate);

    std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<QMenu> qmenu_;
    std::shared_ptr<Menu> menu_;
    bool visible_ = false;
    using IconKey = std::tuple<std::string, bool, double, double, double, double, bool>;
    std::map<IconKey, QIcon> icons_;
};

} // namespace veskaro::platform::linux_impl
