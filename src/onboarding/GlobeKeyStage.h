#pragma once

#include "onboarding/DemoPieces.h"

#include <QPixmap>
#include <QWidget>

#include <array>
#include <map>
#include <optional>

namespace veskaro {

class StageClock;

// The globe-key step's stage: a silent six-second imitation of the Keyboard settings page, in which the
// pointer sets "🌐キーを押して" to "何もしない"; once the key is ready, the granted mark.
class GlobeKeyStage final : public QWidget {
public:
    explicit GlobeKeyStage(bool ready, QWidget* parent = nullptr);

    struct Picture {
        QPointF pointer;
        bool pointerPressed;
        bool menuOpen;
        bool hoverLast;
        QString value; // what the popup shows
        friend bool operator==(const Picture&, const Picture&) = default;
    };
    static Picture pictureNow(std::optional<double> frozen, bool reduceMotion, double secondsSinceReferenceDate);
    static Picture pictureAt(double t);

    static const std::array<QString, 4> options;
    static constexpr double loop = 6;
    static constexpr QSize canvasSize { 480, 360 };
    static constexpr QRectF window { 30, 50, 420, 260 };
    static constexpr QPointF menuOrigin { 284, 190 };
    bool ready() const { return ready_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QPixmap& windowShowing(const QString& value);
    const QPixmap& menu(bool hoverLast);
    QRegion advance(bool animated);

    bool ready_;
    StageClock* clock_ = nullptr;
    DemoPointerView pointer_;
    std::optional<Picture> shown_;
    std::map<QString, QPixmap> windows_;
    QPixmap menus_[2];
};

} // namespace veskaro
