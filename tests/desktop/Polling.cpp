#include "Polling.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <thread>

namespace veskaro::desktoptest {

namespace {

void wait(std::chrono::milliseconds step, Events events)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (events == Events::process && app && QThread::currentThread() == app->thread()) {
        QEventLoop loop;
        QTimer::singleShot(step, &loop, &QEventLoop::quit);
        loop.exec();
    } else {
        std::this_thread::sleep_for(step);
    }
}

} // namespace

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit, Events events)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        wait(std::chrono::milliseconds(20), events);
    }
    return condition();
}

void settle(std::chrono::milliseconds duration)
{
    auto deadline = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < deadline)
        wait(std::chrono::milliseconds(20), Events::process);
}

} // namespace veskaro::desktoptest
