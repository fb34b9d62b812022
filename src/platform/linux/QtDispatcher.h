#pragma once

#include "platform/Dispatch.h"

#include <QObject>

namespace veskaro::platform::linux_impl {

class ThreadQueue;

// The main queue on the Qt event loop of the thread that created it (the GUI thread); a concurrent
// global queue and serial queues on threads of their own; CLOCK_MONOTONIC for uptime.
class QtDispatcher final : public Dispatcher {
public:
    QtDispatcher();
    ~QtDispatcher() override;

    MainQueue& main() override;
    DispatchQueue& global() override;
    std::shared_ptr<DispatchQueue> makeSerialQueue(std::string label) override;
    double uptime() const override;
    double wallClock() const override;

private:
    std::unique_ptr<MainQueue> main_;
    std::unique_ptr<ThreadQueue> global_;
};

} // namespace veskaro::platform::linux_impl
