#pragma once

#include <QWidget>

namespace veskaro {

// A permission step's stage once its permission is in place: a large check mark over a short line.
class GrantedMark final : public QWidget {
public:
    explicit GrantedMark(const QString& text, QWidget* parent = nullptr);
    const QString& text() const { return text_; }

private:
    QString text_;
};

} // namespace veskaro
