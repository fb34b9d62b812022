#pragma once

#include <QWidget>

class QLabel;

namespace veskaro {

// Whether a system permission is in place: a green check and "許可済み", or an orange mark and "未許可".
// Read by assistive technology as the word alone.
class VoiceSettingsPermissionBadge : public QWidget {
    Q_OBJECT

public:
    explicit VoiceSettingsPermissionBadge(bool granted, QWidget* parent = nullptr);

    void setGranted(bool granted);
    bool granted() const { return granted_; }

private:
    QLabel* symbol_;
    QLabel* word_;
    bool granted_ = false;
};

} // namespace veskaro
