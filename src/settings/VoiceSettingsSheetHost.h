#pragma once

#include <QPointer>
#include <QWidget>

namespace veskaro {

// Shows one sheet at a time over the window's content: the content behind it is dimmed and takes no
// clicks, keys or focus until the sheet goes. Sheets are in-window overlays, so they move, hide and
// close with the window.
class VoiceSettingsSheetHost : public QWidget {
public:
    // `content` is what the sheet covers; the host lies over its parent's whole area.
    VoiceSettingsSheetHost(QWidget* content, QWidget* parent);

    // Shows the sheet, replacing (and deleting) the one shown; the host owns it from now on.
    void present(QWidget* sheet, QWidget* focus);
    // Removes and deletes the sheet shown; the content takes keys again.
    void dismiss();
    QWidget* sheet() const { return sheet_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void discard(QWidget* sheet);

    QWidget* content_;
    QPointer<QWidget> sheet_;
    QPointer<QWidget> focusBefore_;
};

} // namespace veskaro
