#pragma once

#include "onboarding/DemoScenario.h"
#include "onboarding/StageMotion.h"

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace veskaro {

class OnboardingModel;
namespace ui {
class SelectableText;
}

// The pieces every step panel of the guide's side panel is built from. Texts are shown verbatim.
namespace OnboardingRows {

// A box with rounded corners: filled, optionally outlined, its content laid out with the margins given.
class Box : public QWidget {
public:
    Box(QColor fill, std::optional<QColor> outline, double radius, QMargins margins, QWidget* parent = nullptr);
    QVBoxLayout* content() const { return content_; }
    void setColors(QColor fill, std::optional<QColor> outline);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    std::optional<QColor> outline_;
    double radius_;
    QVBoxLayout* content_;
};

// One line in the font and colour given (ink when none).
QLabel* text(const QString& text, const QFont& font, std::optional<QColor> color = {});
// A paragraph with extra space between its lines, as tall as it needs for its width.
ui::SelectableText* paragraph(const QString& text, const QFont& font, std::optional<QColor> color, double lineSpacing);
QLabel* symbol(std::string_view name, int size, const QColor& color);

QWidget* heading(const QString& title, const QString& detail);
QWidget* checkRow(std::string_view symbol, const QString& text);
QWidget* numbered(int number, const QString& text);
QWidget* notice(const QString& message, const QString& button, std::function<void()> action);
// Wrapping text on a light orange box, across the width; callers may add below it.
Box* warningBox(const QString& message);

// Whether one permission or setting is in place; a change of `granted` fades the status over.
class StatusRow : public Box {
public:
    struct Labels {
        QString done;
        QString notYet;
    };
    StatusRow(const QString& title, bool granted, std::optional<QString> note, Labels labels);
    void setGranted(bool granted);
    void setNote(std::optional<QString> note);
    bool granted() const { return granted_; }
    QWidget* status() const { return status_; }

private:
    void showStatus();

    bool granted_;
    Labels labels_;
    QWidget* status_;
    QLabel* icon_;
    QLabel* label_;
    ui::SelectableText* note_;
};

// One practice task: a numbered badge that becomes a check mark when done.
class PracticeTaskRow : public QWidget {
public:
    PracticeTaskRow(int number, bool done, const QString& text);
    void setDone(bool done);
    void setText(const QString& text);
    bool done() const { return done_; }

private:
    void showDone();

    bool done_;
    QWidget* badge_;
    ui::SelectableText* text_;
};

// A selectable row that picks the demonstration shown on the stage.
class KeyChoice : public QAbstractButton {
public:
    KeyChoice(
        OnboardingModel& model, DemoScenario scenario, DemoKeyRole role, const QString& title, const QString& detail);
    void refresh();
    bool selected() const;
    DemoScenario scenario() const { return scenario_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OnboardingModel& model_;
    DemoScenario scenario_;
    DemoKeyRole role_;
    QHBoxLayout* caps_;
    std::vector<std::string> shownCaps_;
};

// The hint blue of the practice texts.
QColor hintBlue();

} // namespace OnboardingRows

} // namespace veskaro
