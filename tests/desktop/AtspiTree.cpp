#include "AtspiTree.h"

#include "Polling.h"

#include <atspi/atspi.h>

namespace veskaro::desktoptest {

namespace {

std::string taken(gchar* text)
{
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

bool hasState(AtspiAccessible* object, AtspiStateType state)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(object);
    if (!states)
        return false;
    const bool present = atspi_state_set_contains(states, state);
    g_object_unref(states);
    return present;
}

void initialised()
{
    static const bool ready = atspi_init() >= 0;
    (void)ready;
}

} // namespace

AccessibleNode::AccessibleNode(AtspiAccessible* adopted)
    : object_(adopted)
{
}

AccessibleNode::AccessibleNode(const AccessibleNode& other)
    : object_(static_cast<AtspiAccessible*>(g_object_ref(other.object_)))
{
}

AccessibleNode& AccessibleNode::operator=(const AccessibleNode& other)
{
    if (this != &other) {
        g_object_ref(other.object_);
        g_object_unref(object_);
        object_ = other.object_;
    }
    return *this;
}

AccessibleNode::~AccessibleNode() { g_object_unref(object_); }

std::string AccessibleNode::name() const { return taken(atspi_accessible_get_name(object_, nullptr)); }

pid_t AccessibleNode::processId() const
{
    GError* error = nullptr;
    const guint pid = atspi_accessible_get_process_id(object_, &error);
    const bool known = !error;
    g_clear_error(&error);
    return known ? static_cast<pid_t>(pid) : -1;
}

std::string AccessibleNode::role() const { return taken(atspi_accessible_get_role_name(object_, nullptr)); }

bool AccessibleNode::showing() const { return hasState(object_, ATSPI_STATE_SHOWING); }

bool AccessibleNode::checked() const { return hasState(object_, ATSPI_STATE_CHECKED); }

bool AccessibleNode::focused() const { return hasState(object_, ATSPI_STATE_FOCUSED); }

std::vector<AccessibleNode> AccessibleNode::children() const
{
    std::vector<AccessibleNode> result;
    const int count = atspi_accessible_get_child_count(object_, nullptr);
    for (int i = 0; i < count && i < 500; ++i)
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(object_, i, nullptr))
            result.emplace_back(child);
    return result;
}

std::optional<AccessibleNode> AccessibleNode::find(const std::string& wanted, const std::string& wantedRole) const
{
    return findWhere([&](const AccessibleNode& node) {
        return node.name() == wanted && (wantedRole.empty() || node.role() == wantedRole);
    });
}

std::optional<AccessibleNode> AccessibleNode::findWhere(const std::function<bool(const AccessibleNode&)>& matches) const
{
    // Breadth first, so that the nearest match wins; the depth is bounded against cycles.
    std::vector<AccessibleNode> level { *this };
    for (int depth = 0; depth < 30 && !level.empty(); ++depth) {
        std::vector<AccessibleNode> next;
        for (const AccessibleNode& node : level) {
            if (matches(node) && node.showing())
                return node;
            for (AccessibleNode& child : node.children())
                next.push_back(std::move(child));
        }
        level = std::move(next);
    }
    return std::nullopt;
}

bool AccessibleNode::act(const std::string& action) const
{
    AtspiAction* actions = atspi_accessible_get_action_iface(object_);
    if (!actions)
        return false;
    bool done = false;
    const int count = atspi_action_get_n_actions(actions, nullptr);
    for (int i = 0; i < count && !done; ++i)
        if (action.empty() || taken(atspi_action_get_action_name(actions, i, nullptr)) == action)
            done = atspi_action_do_action(actions, i, nullptr);
    g_object_unref(actions);
    return done;
}

bool AccessibleNode::grabFocus() const
{
    AtspiComponent* component = atspi_accessible_get_component_iface(object_);
    if (!component)
        return false;
    const bool done = atspi_component_grab_focus(component, nullptr);
    g_object_unref(component);
    return done;
}

std::string AccessibleNode::text() const
{
    AtspiText* text = atspi_accessible_get_text_iface(object_);
    if (!text)
        return {};
    std::string result = taken(atspi_text_get_text(text, 0, -1, nullptr));
    g_object_unref(text);
    return result;
}

int AccessibleNode::caret() const
{
    AtspiText* text = atspi_accessible_get_text_iface(object_);
    if (!text)
        return -1;
    const int offset = atspi_text_get_caret_offset(text, nullptr);
    g_object_unref(text);
    return offset;
}

bool AccessibleNode::setCaret(int offset) const
{
    AtspiText* text = atspi_accessible_get_text_iface(object_);
    if (!text)
        return false;
    const bool done = atspi_text_set_caret_offset(text, offset, nullptr);
    g_object_unref(text);
    return done;
}

bool AccessibleNode::setText(const std::string& contents) const
{
    AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(object_);
    if (!editable)
        return false;
    const bool done = atspi_editable_text_set_text_contents(editable, contents.c_str(), nullptr);
    g_object_unref(editable);
    return done;
}

std::optional<AccessibleNode> applicationOf(pid_t pid, std::chrono::milliseconds timeout)
{
    initialised();
    std::optional<AccessibleNode> found;
    eventually(
        [&] {
            AccessibleNode desktop(atspi_get_desktop(0));
            for (AccessibleNode& application : desktop.children())
                if (application.processId() == pid) {
                    found = application;
                    return true;
                }
            return false;
        },
        timeout);
    return found;
}

std::optional<AccessibleNode> waitForNode(const AccessibleNode& application, const std::string& name,
    const std::string& role, std::chrono::milliseconds timeout)
{
    std::optional<AccessibleNode> found;
    eventually(
        [&] {
            found = application.find(name, role);
            return found.has_value();
        },
        timeout);
    return found;
}

} // namespace veskaro::desktoptest
