#pragma once

#include "platform/Compositor.h"
#include "platform/MotionPreference.h"
#include "platform/MouseEventMonitors.h"

#include <map>
#include <vector>

namespace veskaro::test {

// Mouse-down monitors driven by the test: click() is a press in another application's window.
class FakeMouseEventMonitors final : public platform::MouseEventMonitors {
public:
    std::optional<platform::MonitorToken> addGlobalMouseDownMonitor(std::function<void()> handler) override
    {
        if (refuse)
            return std::nullopt;
        handlers_.emplace(next_, std::move(handler));
        return next_++;
    }
    void removeMonitor(platform::MonitorToken token) override { handlers_.erase(token); }

    void click()
    {
        std::vector<std::function<void()>> handlers;
        for (const auto& [token, handler] : handlers_)
            handlers.push_back(handler);
        for (auto& handler : handlers)
            handler();
    }
    std::size_t count() const { return handlers_.size(); }
    bool refuse = false;

private:
    std::map<platform::MonitorToken, std::function<void()>> handlers_;
    platform::MonitorToken next_ = 1;
};

// The reduce-motion setting as the test sets it; set() tells the observers.
class FakeMotionPreference final : public platform::MotionPreference {
public:
    bool reduceMotion() const override { return reduce; }
    std::uint64_t addObserver(std::function<void()> changed) override
    {
        observers_.emplace(next_, std::move(changed));
        return next_++;
    }
    void removeObserver(std::uint64_t token) override { observers_.erase(token); }

    void set(bool reduced)
    {
        reduce = reduced;
        auto observers = observers_;
        for (auto& [token, observer] : observers)
            observer();
    }
    std::size_t observerCount() const { return observers_.size(); }
    bool reduce = false;

private:
    std::map<std::uint64_t, std::function<void()>> observers_;
    std::uint64_t next_ = 1;
};

class FakeCompositor final : public platform::Compositor {
public:
    bool isCompositing() override { return compositing; }
    bool compositing = true;
};

} // namespace veskaro::test
