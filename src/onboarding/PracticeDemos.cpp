#include "onboarding/PracticeDemos.h"

#include <QVBoxLayout>

namespace veskaro {

const DemoAnchors PracticeBarDemo::anchors { { 300, 16 }, { 340, 40 }, 210, 140 };

namespace {

QVBoxLayout* demoColumn(QWidget* owner)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    return column;
}

} // namespace

PracticeKeyDemo::PracticeKeyDemo(OnboardingModel& model, QWidget* parent)
    : DemoPlayerView(DemoScenario::holdToTalk, parent)
    , model_(model)
{
    auto* column = demoColumn(this);
    canvas_ = new DemoCanvas(player_, canvasSize, barFrame, this);
    hint_ = new StageCaption(0, false, this);
    column->addWidget(canvas_, 0, Qt::AlignHCenter);
    column->addWidget(hint_);
    canvas_->paintUnder = [this](QPainter& painter) { keycaps_.paint(painter, keycapCentre, 6, 0); };
    observer_ = model_.observe([this](OnboardingModel::Field field) {
        if (field == OnboardingModel::Field::bindings)
            follow(false);
    });
    followPlayer();
}

PracticeKeyDemo::~PracticeKeyDemo() { model_.unobserve(observer_); }

void PracticeKeyDemo::follow(bool animated)
{
    const bool held = player_.frame().pressed.contains(DemoKeyRole::activate);
    const bool redraw = !animated || held != shownHeld_ || keycaps_.moving();
    shownHeld_ = held;
    keycaps_.setGroups({ model_.caps(DemoKeyRole::activate) });
    keycaps_.setPressed(0, held, animated);
    const QString hint = held ? qtext(model_.bindings().activateName()) + QStringLiteral(" を押したまま話す")
                              : QStringLiteral("離すと、文章になって入力");
    hint_->setCaption(hint, animated);
    if (redraw)
        canvas_->refresh(QRect(0, 0, canvasSize.width(), 48)); // the keycaps
}

PracticeBarDemo::PracticeBarDemo(QWidget* parent)
    : DemoPlayerView(DemoScenario::barClick, parent)
    , pointer_(player_.frame().pointer && player_.frame().pointer->pressed)
{
    auto* column = demoColumn(this);
    canvas_ = new DemoCanvas(player_, canvasSize, barFrame, this);
    caption_ = new StageCaption(0, true, this);
    column->addWidget(canvas_, 0, Qt::AlignHCenter);
    column->addWidget(caption_);
    canvas_->paintOver = [this](QPainter& painter) { pointer_.paint(painter); };
    followPlayer();
}

void PracticeBarDemo::follow(bool animated)
{
    const DemoFrame& frame = player_.frame();
    QRegion dirty;
    if (!animated)
        dirty = QRegion(QRect(QPoint(0, 0), canvasSize));
    if (frame.pointer)
        dirty += pointer_.place(anchors.at(*frame.pointer), frame.pointer->pressed, animated);
    else
        dirty += pointer_.hide();
    caption_->setCaption(qtext(frame.caption), animated);
    canvas_->refresh(dirty);
}

} // namespace veskaro
