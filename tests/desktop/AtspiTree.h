#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

typedef struct _AtspiAccessible AtspiAccessible;

namespace veskaro::desktoptest {

// One object of another application's accessibility tree, as a screen reader sees it (libatspi on the
// session's accessibility bus). Every call asks the application afresh.
class AccessibleNode {
public:
    explicit AccessibleNode(AtspiAccessible* adopted);
    AccessibleNode(const AccessibleNode& other);
    AccessibleNode& operator=(const AccessibleNode& other);
    ~AccessibleNode();

    std::string name() const;
    pid_t processId() const;
    std::string role() const; // "push button", "check box", "text", ...
    bool showing() const;
    bool checked() const;
    bool focused() const;
    std::vector<AccessibleNode> children() const;
    // The first node below this one (itself included) named `name`, with `role` when one is given, that
    // is on screen.
    std::optional<AccessibleNode> find(const std::string& name, const std::string& role = {}) const;
    // The first node on screen below this one (itself included) that `matches` accepts.
    std::optional<AccessibleNode> findWhere(const std::function<bool(const AccessibleNode&)>& matches) const;

    // Runs the action with this name ("Press", "Toggle", ...), or the first one when empty.
    bool act(const std::string& action = {}) const;
    bool grabFocus() const;
    std::string text() const;
    int caret() const;
    bool setCaret(int offset) const;
    bool setText(const std::string& text) const;

private:
    AtspiAccessible* object_;
};

// The accessibility tree of the process with this pid, once it is there.
std::optional<AccessibleNode> applicationOf(pid_t pid, std::chrono::milliseconds timeout);
// The node named `name` in the application, waiting for it to be on screen.
std::optional<AccessibleNode> waitForNode(const AccessibleNode& application, const std::string& name,
    const std::string& role, std::chrono::milliseconds timeout);

} // namespace veskaro::desktoptest
