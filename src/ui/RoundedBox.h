#pragma once

#include <QWidget>

namespace veskaro::ui {

// A white box with rounded corners and a faint outline; children are laid out inside it.
class RoundedBox : public QWidget {
public:
    explicit RoundedBox(QWidget* parent = nullptr, qreal radius = 8);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal radius_;
};

} // namespace veskaro::ui
