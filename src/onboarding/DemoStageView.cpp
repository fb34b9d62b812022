#include "onboarding/DemoStageView.h"

#include "onboarding/DemoAppWindow.h"

#include <QVBoxLayout>

namespace veskaro {

const DemoAnchors DemoStageView::anchors { { 330, 202 }, { 420, 168 }, 240, 356 };

namespace {
// The imitation window with its shadow, and the row of keycaps with their edges.
const QRect windowArea(28, 0, 424, 262);
const QRect keycapArea(0, 238, 480, 50);
} // namespace

DemoStageView::DemoStageView(DemoScenario scenario, OnboardingModel& model, QWidget* parent)
    : DemoPlayerView(scenario, parent)
    , model_(model)
    , pointer_(player_.frame().pointer && player_.frame().pointer->pressed)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    canvas_ = new DemoCanvas(player_, canvasSize, barFrame, this);
    caption_ = new StageCaption(20, true, this);
    column->addWidget(canvas_, 0, Qt::AlignHCenter);
    column->addWidget(caption_);
    setFixedSize(480, 394);

    canvas_->paintUnder = [this](QPainter& painter) {
        const DemoFrame& frame = player_.frame();
        DemoAppWindow(player_.scenario(), frame.typed, demoCaretOn(player_.time()))
            .paint(painter, windowCentre - QPointF(DemoAppWindow::width / 2, DemoAppWindow::height / 2));
        if (!frame.keys.empty())
            keycaps_.paint(painter, keycapCentre, 6, 26);
    };
    canvas_->paintOver = [this](QPainter& painter) { pointer_.paint(painter); };
    observer_ = model_.observe([this](OnboardingModel::Field field) {
        if (field == OnboardingModel::Field::bindings) {
            refreshKeycaps();
            canvas_->refresh();
        }
    });
    refreshKeycaps();
    followPlayer();
}

DemoStageView::~DemoStageView() { model_.unobserve(observer_); }

void DemoStageView::refreshKeycaps()
{
    std::vector<std::vector<std::string>> groups;
    for (DemoKeyRole role : player_.frame().keys)
        groups.push_back(model_.caps(role));
    keycaps_.setGroups(groups);
}

void DemoStageView::follow(bool animated)
{
    const DemoFrame& frame = player_.frame();
    const bool caret = demoCaretOn(player_.time());
    QRegion dirty;
    if (!animated)
        dirty = QRegion(QRect(QPoint(0, 0), canvasSize));
    if (frame.typed != shownTyped_ || caret != shownCaret_)
        dirty += windowArea;
    if (frame.pressed != shownPressed_ || keycaps_.moving())
        dirty += keycapArea;
    for (std::size_t i = 0; i < frame.keys.size(); ++i)
        keycaps_.setPressed(i, frame.pressed.contains(frame.keys[i]), animated);
    if (frame.pointer)
        dirty += pointer_.place(anchors.at(*frame.pointer), frame.pointer->pressed, animated);
    else
        dirty += pointer_.hide();
    shownTyped_ = frame.typed;
    shownCaret_ = caret;
    shownPressed_ = frame.pressed;
    caption_->setCaption(qtext(frame.caption), animated);
    canvas_->refresh(dirty);
}

} // namespace veskaro
