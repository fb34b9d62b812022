#pragma once

#include "platform/AccessibilityTrust.h"
#include "platform/Application.h"
#include "platform/SessionEvents.h"
#include "platform/SystemSounds.h"
#include "platform/UserNotifications.h"

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace veskaro::test {

class FakeUserNotifications final : public platform::UserNotifications {
public:
    void deliver(const std::string& title, const std::string& body) override { delivered.emplace_back(title, body); }
    std::vector<std::pair<std::string, std::string>> delivered;
};

// Plays the names in `known` (the three the application uses by default).
class FakeSystemSounds final : public platform::SystemSounds {
public:
    bool play(const std::string& name) override
    {
        if (!known.count(name))
            return false;
        played.push_back(name);
        return true;
    }
    std::set<std::string> known { "Tink", "Pop", "Basso" };
    std::vector<std::string> played;
};

class FakeSessionEvents final : public platform::SessionEvents {
public:
    void setHandler(Handler handler) override { handler_ = std::move(handler); }
    void send(platform::SessionEvent event)
    {
        if (handler_)
            handler_(event);
    }

private:
    Handler handler_;
};

class FakeAccessibilityTrust final : public platform::AccessibilityTrust {
public:
    bool isProcessTrusted(bool prompt) override
    {
        if (prompt)
            ++prompts;
        return trusted;
    }
    bool trusted = true;
    int prompts = 0;
};

// Alerts answer `alertAnswer` and are recorded.
class FakeApplication final : public platform::Application {
public:
    struct Alert {
        std::string message;
        std::string informativeText;
        std::vector<std::string> buttons;
    };
    void activate() override { ++activations; }
    int runModalAlert(const std::string& message, const std::string& informativeText,
        const std::vector<std::string>& buttons) override
    {
        alerts.push_back({ message, informativeText, buttons });
        return answer ? answer(alerts.back()) : alertAnswer;
    }
    void terminate() override { terminated = true; }

    int activations = 0;
    std::vector<Alert> alerts;
    int alertAnswer = -1;
    // When set, chooses the answer per alert.
    std::function<int(const Alert&)> answer;
    bool terminated = false;
};

} // namespace veskaro::test
