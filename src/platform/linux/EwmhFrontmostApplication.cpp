#include "platform/linux/EwmhFrontmostApplication.h"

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
    if (!connection_.ok() || !connection_.screen())
        return;
    xcb_connection_t* c = connection_.get();
    root_ = connection_.screen()->root;
    activeAtom_ = internAtom(c, "_NET_ACTIVE_WINDOW");
    pidAtom_ = internAtom(c, "_NET_WM_PID");
    clientListAtom_ = internAtom(c, "_NET_CLIENT_LIST");
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(c, &xcb_res_id);
    hasXRes_ = res && res->present;
}

std::optional<xcb_window_t> EwmhFrontmostApplication::activeWindow()
{
    if (root_ == XCB_WINDOW_NONE)
        return std::nullopt;
    auto windows = windowList(connection_.get(), root_, activeAtom_);
    if (windows.empty() || windows.front() == XCB_WINDOW_NONE)
        return std::nullopt;
    return windows.front();
}

std::optional<std::int32_t> EwmhFrontmostApplication::pidOf(xcb_window_t window)
{
    xcb_connection_t* c = connection_.get();
    XcbPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, false, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32
        && xcb_get_property_value_length(reply.get()) == 4) {
        auto pid = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        if (pid > 0)
            return std::int32_t(pid);
    }
    if (!hasXRes_)
        return std::nullopt;
    // Without _NET_WM_PID the server knows the pid of a local client.
    xcb_res_client_id_spec_t clientId { window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID };
    XcbPtr<xcb_res_query_client_ids_reply_t> ids(
        xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &clientId), nullptr));
    if (!ids)
        return std::nullopt;
    for (auto it = xcb_res_query_client_ids_ids_iterator(ids.get()); it.rem; xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && it.data->length == 4) {
            auto pid = *xcb_res_client_id_value_value(it.data);
            if (pid > 0)
                return std::int32_t(pid);
        }
    }
    return std::nullopt;
}

std::optional<std::int32_t> EwmhFrontmostApplication::frontmostPid()
{
    std::lock_guard lock(mutex_);
    auto window = activeWindow();
    return window ? pidOf(*window) : std::nullopt;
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

std::optional<std::string> EwmhFrontmostApplication::bundleIdentifier(std::int32_t pid)
{
    std::lock_guard lock(mutex_);
    if (root_ == XCB_WINDOW_NONE || pid <= 0)
        return std::nullopt;
    // The active window first: it names the application the user sees.
    std::vector<xcb_window_t> candidates;
    if (auto active = activeWindow())
        candidates.push_back(*active);
    for (xcb_window_t window : windowList(connection_.get(), root_, clientListAtom_))
        candidates.push_back(window);
    xcb_connection_t* c = connection_.get();
    for (xcb_window_t window : candidates) {
        if (pidOf(window) != pid)
            continue;
        XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c, xcb_get_property(c, false, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
        if (!reply || reply->format != 8)
            continue;
        std::string value(static_cast<const char*>(xcb_get_property_value(reply.get())),
            std::size_t(xcb_get_property_value_length(reply.get())));
        auto split = value.find('\0');
        std::string instance = value.substr(0, split);
        std::string className = split == std::string::npos ? "" : value.substr(split + 1);
        if (auto end = className.find('\0'); end != std::string::npos)
            className.resize(end);
        if (auto identifier = identifierForClass(instance, className))
            return identifier;
    }
    return std::nullopt;
}

std::int32_t EwmhFrontmostApplication::currentPid() { return std::int32_t(::getpid()); }

} // namespace veskaro::platform::linux_impl
