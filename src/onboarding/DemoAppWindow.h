#pragma once

#include "onboarding/DemoPieces.h"
#include "onboarding/DemoScenario.h"

#include <QPainter>
#include <QRectF>

namespace veskaro {

// The drawing of another application's window in a demonstration: a chat window, or a mail window for
// pasting the last text, into which the sample text is written character by character with a caret.
// Pure drawing of its three inputs; hidden from accessibility with the canvas that draws it.
class DemoAppWindow {
public:
    DemoAppWindow(DemoScenario scenario, int typed, bool caretOn);

    // The window with its top left at `origin` (it is 380 × 220), its shadow below it.
    void paint(QPainter& painter, QPointF origin) const;

    static constexpr double width = 380;
    static constexpr double height = 220;
    bool isMail() const { return scenario_ == DemoScenario::pasteLast; }
    // The part of the sample text shown.
    QString typedText() const;

private:
    void paintChat(QPainter& painter, const QRectF& body) const;
    void paintMail(QPainter& painter, const QRectF& body) const;
    void mailRow(QPainter& painter, const QRectF& row, const QString& label, const QString& value) const;
    // The caret with its margins, its left edge at `x`, centred on `centreY`.
    void caret(QPainter& painter, double x, double centreY) const;

    DemoScenario scenario_;
    int typed_;
    bool caretOn_;
};

} // namespace veskaro
