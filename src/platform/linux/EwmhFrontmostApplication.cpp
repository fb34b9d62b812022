#include "platform/linux/EwmhFrontmostApplication.h"

#include "platform/linux/Logging.h"

#include <xcb/res.h>

#include <algorithm>
#include <cctype>
#include <unistd.h>
#include <vector>

namespace veskaro::platform::linux_impl {

namespace {

std::string lowercased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::vector<xcb_window_t> windowList(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    XcbPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, false, window, property, XCB_ATOM_WINDOW, 0, 65536), nullptr));
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32)
        return {};
    auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return { windows, windows + xcb_get_property_value_length(reply.get()) / 4 };
}

} // namespace

EwmhFrontmostApplication::EwmhFrontmostApplication()
{
    if (!connection_.ok() || !connection_.screen()) {
        qCDebug(logAtspi) << "no X connection: the frontmost application cannot be found";
        return;
    }
    xcb_connection_t* c = connection_.get();
    root_ = connection_.screen()->root;
    activeAtom_ = internAtom(c, "_NET_ACTIVE_WINDOW");
    pidAtom_ = internAtom(c, "_NET_WM_PID");
    clientListAtom_ = internAtom(c, "_NET_CLIENT_LIST");
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(c, &xcb_res_id);
    hasXRes_ = res && res->present;
    // The window manager announces a new active window, and new or closed windows, on the root.
    std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
}

void EwmhFrontmostApplication::update()
{
    if (root_ == XCB_WINDOW_NONE)
        return;
    xcb_connection_t* c = connection_.get();
    while (XcbPtr<xcb_generic_event_t> event { xcb_poll_for_event(c) }) {
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            continue;
        auto* notice = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
        if (notice->window != root_)
            continue;
        if (notice->atom == activeAtom_)
            activeKnown_ = false;
        if (notice->atom == clientListAtom_) {
            // A window id may be given to a new window once the old one is gone.
            pids_.clear();
            identifiers_.clear();
        }
    }
    if (activeKnown_)
        return;
    auto windows = windowList(c, root_, activeAtom_);
    active_ = windows.empty() || windows.front() == XCB_WINDOW_NONE ? std::nullopt : std::optional(windows.front());
    activeKnown_ = true;
}

std::optional<std::uint32_t> EwmhFrontmostApplication::activeWindow()
{
    std::lock_guard lock(mutex_);
    update();
    return active_;
}

std::optional<std::int32_t> EwmhFrontmostApplication::pidOf(xcb_window_t window)
{
    if (auto known = pids_.find(window); known != pids_.end())
        return known->second;
    // Only answers are kept: a client may set _NET_WM_PID after mapping its window.
    auto remember = [&](std::int32_t pid) { return pids_[window] = pid; };
    xcb_connection_t* c = connection_.get();
    XcbPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, false, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32
        && xcb_get_property_value_length(reply.get()) == 4) {
        auto value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        if (value > 0)
            return remember(std::int32_t(value));
    }
    if (!hasXRes_) {
        qCDebug(logAtspi) << "window" << Qt::hex << window << "names no process and the server has no XRes";
        return std::nullopt;
    }
    // Without _NET_WM_PID the server knows the pid of a local client.
    xcb_res_client_id_spec_t clientId { window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID };
    XcbPtr<xcb_res_query_client_ids_reply_t> ids(
        xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &clientId), nullptr));
    if (!ids) {
        qCDebug(logAtspi) << "window" << Qt::hex << window << "names no process and XRes did not answer";
        return std::nullopt;
    }
    for (auto it = xcb_res_query_client_ids_ids_iterator(ids.get()); it.rem; xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && it.data->length == 4) {
            auto value = *xcb_res_client_id_value_value(it.data);
            if (value > 0)
                return remember(std::int32_t(value));
        }
    }
    qCDebug(logAtspi) << "window" << Qt::hex << window << "belongs to no local process";
    return std::nullopt;
}

std::optional<std::int32_t> EwmhFrontmostApplication::frontmostPid()
{
    std::lock_guard lock(mutex_);
    update();
    return active_ ? pidOf(*active_) : std::nullopt;
}

std::optional<std::string> EwmhFrontmostApplication::identifierForClass(
    const std::string& instance, const std::string& className)
{
    static const std::pair<const char*, const char*> known[] = { { "google-chrome", "com.google.chrome" },
        { "chromium", "org.chromium.chromium" }, { "chromium-browser", "org.chromium.chromium" },
        { "code", "com.microsoft.vscode" }, { "code-insiders", "com.microsoft.vscodeinsiders" },
        { "slack", "com.tinyspeck.slackmacgap" }, { "notion", "notion.id" } };
    for (const std::string& name : { lowercased(className), lowercased(instance) })
        for (const auto& [wmClass, identifier] : known)
            if (name == wmClass)
                return identifier;
    if (!className.empty())
        return lowercased(className);
    if (!instance.empty())
        return lowercased(instance);
    return std::nullopt;
}

std::optional<std::string> EwmhFrontmostApplication::identifierOf(xcb_window_t window)
{
    xcb_connection_t* c = connection_.get();
    XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, false, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
    if (!reply || reply->format != 8)
        return std::nullopt;
    std::string value(static_cast<const char*>(xcb_get_property_value(reply.get())),
        std::size_t(xcb_get_property_value_length(reply.get())));
    auto split = value.find('\0');
    std::string instance = value.substr(0, split);
    std::string className = split == std::string::npos ? "" : value.substr(split + 1);
    if (auto end = className.find('\0'); end != std::string::npos)
        className.resize(end);
    return identifierForClass(instance, className);
}

std::optional<std::string> EwmhFrontmostApplication::bundleIdentifier(std::int32_t pid)
{
    std::lock_guard lock(mutex_);
    if (root_ == XCB_WINDOW_NONE || pid <= 0)
        return std::nullopt;
    update();
    if (auto known = identifiers_.find(pid); known != identifiers_.end())
        return known->second;
    // The active window first: it names the application the user sees.
    std::vector<xcb_window_t> candidates;
    if (active_)
        candidates.push_back(*active_);
    for (xcb_window_t window : windowList(connection_.get(), root_, clientListAtom_))
        candidates.push_back(window);
    std::optional<std::string> identifier;
    for (xcb_window_t window : candidates) {
        if (pidOf(window) == pid && (identifier = identifierOf(window)))
            break;
    }
    // Unknown processes are asked again: their window may not be mapped yet.
    if (identifier)
        identifiers_[pid] = identifier;
    return identifier;
}

std::int32_t EwmhFrontmostApplication::currentPid() { return std::int32_t(::getpid()); }

} // namespace veskaro::platform::linux_impl
