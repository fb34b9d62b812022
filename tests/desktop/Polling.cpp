#include "Polling.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <fstream>
#include <string>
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

bool atRest(pid_t pid)
{
    auto asleep = [pid] {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        auto close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
    };
    if (!asleep())
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return asleep();
}

void settle(std::chrono::milliseconds duration)
{
    auto deadline = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < deadline)
        wait(std::chrono::milliseconds(20), Events::process);
}

} // namespace veskaro::desktoptest
