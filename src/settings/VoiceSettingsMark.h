#pragma once

#include <QIcon>
#include <QWidget>

namespace veskaro {

// The application's mark, stretched to whatever frame its user gives it; hidden from assistive
// technology.
class VoiceSettingsMark : public QWidget {
    Q_OBJECT

public:
    explicit VoiceSettingsMark(QWidget* parent = nullptr);

    // The mark as the application's icon, for windows and notifications.
    static QIcon icon();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace veskaro
