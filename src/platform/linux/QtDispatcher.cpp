#include "platform/linux/QtDispatcher.h"

#include "platform/linux/ThreadQueue.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace veskaro::platform::linux_impl {

namespace {

int milliseconds(double seconds)
{
    if (!(seconds > 0))
        return 0;
    return static_cast<int>(std::min(std::ceil(seconds * 1000.0), 2.0e9));
}

class QtMainQueue final : public MainQueue {
public:
    QtMainQueue()
        : context_(new QObject)
    {
    }
    ~QtMainQueue() override { delete context_; }

    void async(Task task) override
    {
        QMetaObject::invokeMethod(
            context_, [task = std::move(task)] { task(); }, Qt::QueuedConnection);
    }

    WorkItemPtr asyncAfter(double seconds, Task task) override
    {
        auto item = std::make_shared<WorkItem>();
        int ms = milliseconds(seconds);
        auto arm = [this, item, ms, task = std::move(task)]() mutable {
            QTimer::singleShot(ms, Qt::PreciseTimer, context_, [item, task = std::move(task)] {
                if (!item->isCancelled())
                    task();
            });
        };
        if (isCurrent())
            arm();
        else
            async(std::move(arm));
        return item;
    }

    bool isCurrent() const override { return QThread::currentThread() == context_->thread(); }

    void sync(Task task) override
    {
        if (isCurrent()) {
            task();
            return;
        }
        QMetaObject::invokeMethod(
            context_, [&task] { task(); }, Qt::BlockingQueuedConnection);
    }

    WorkItemPtr scheduleRepeating(double interval, Task task) override
    {
        auto item = std::make_shared<WorkItem>();
        int ms = std::max(1, milliseconds(interval));
        auto arm = [this, item, ms, task = std::move(task)]() mutable {
            auto* timer = new QTimer(context_);
            timer->setTimerType(Qt::PreciseTimer);
            timer->setInterval(ms);
            QObject::connect(timer, &QTimer::timeout, context_, [timer, item, task = std::move(task)] {
                if (item->isCancelled()) {
                    timer->stop();
                    timer->deleteLater();
                    return;
                }
                task();
            });
            timer->start();
        };
        if (isCurrent())
            arm();
        else
            async(std::move(arm));
        return item;
    }

private:
    QObject* context_;
};

} // namespace

QtDispatcher::QtDispatcher()
    : main_(std::make_unique<QtMainQueue>())
    , global_(std::make_unique<ThreadQueue>("global", 4))
{
}

QtDispatcher::~QtDispatcher() = default;

MainQueue& QtDispatcher::main() { return *main_; }

DispatchQueue& QtDispatcher::global() { return *global_; }

std::shared_ptr<DispatchQueue> QtDispatcher::makeSerialQueue(std::string label)
{
    return std::make_shared<ThreadQueue>(std::move(label), 1);
}

double QtDispatcher::uptime() const
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double QtDispatcher::wallClock() const
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

} // namespace veskaro::platform::linux_impl
