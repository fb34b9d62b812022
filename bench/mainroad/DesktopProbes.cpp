#include "mainroad/DesktopProbes.h"

#include <xcb/record.h>
#include <xcb/xtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace veskaro::bench {

using platform::linux_impl::internAtom;
using platform::linux_impl::XcbConnection;
using platform::linux_impl::XcbPtr;

namespace {

constexpr std::uint32_t systemTrayRequestDock = 0;

void sendToRoot(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
    std::initializer_list<std::uint32_t> data, std::uint32_t mask)
{
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::size_t i = 0;
    for (auto value : data)
        message.data.data32[i++] = value;
    xcb_send_event(c, 0, root, mask, reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

std::vector<std::uint32_t> cardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    XcbPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return {};
    auto* values = static_cast<std::uint32_t*>(xcb_get_property_value(reply.get()));
    return { values, values + xcb_get_property_value_length(reply.get()) / 4 };
}

} // namespace

TrayHost::TrayHost()
{
    xcb_connection_t* c = x_.get();
    if (!x_.ok() || ::pipe2(wake_, O_CLOEXEC) != 0)
        return;
    xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, x_.root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
        XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_atom_t selection = internAtom(c, "_NET_SYSTEM_TRAY_S0");
    xcb_set_selection_owner(c, window, selection, XCB_CURRENT_TIME);
    XcbPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    if (!owner || owner->owner != window)
        return;
    sendToRoot(c, x_.root(), x_.root(), internAtom(c, "MANAGER"), { XCB_CURRENT_TIME, selection, window },
        XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    ok_ = true;
    thread_ = std::thread([this] { run(); });
}

TrayHost::~TrayHost()
{
    if (thread_.joinable()) {
        char byte = 1;
        [[maybe_unused]] auto written = ::write(wake_[1], &byte, 1);
        thread_.join();
    }
    for (int fd : wake_)
        if (fd >= 0)
            ::close(fd);
}

void TrayHost::run()
{
    xcb_connection_t* c = x_.get();
    xcb_atom_t opcode = internAtom(c, "_NET_SYSTEM_TRAY_OPCODE");
    for (;;) {
        while (XcbPtr<xcb_generic_event_t> event { xcb_poll_for_event(c) }) {
            if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
                continue;
            auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
            if (message->type == opcode && message->data.data32[1] == systemTrayRequestDock) {
                std::lock_guard lock(mutex_);
                docks_.push_back(Clock::now());
                docked_.notify_all();
            }
        }
        if (xcb_connection_has_error(c))
            return;
        pollfd fds[] = { { xcb_get_file_descriptor(c), POLLIN, 0 }, { wake_[0], POLLIN, 0 } };
        ::poll(fds, 2, -1);
        if (fds[1].revents)
            return;
    }
}

std::optional<Clock::time_point> TrayHost::waitForDock(Clock::time_point since, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    std::optional<Clock::time_point> found;
    docked_.wait_for(lock, timeout, [&] {
        for (auto at : docks_)
            if (at >= since) {
                found = at;
                return true;
            }
        return false;
    });
    return found;
}

GrabWatcher::GrabWatcher()
{
    xcb_connection_t* c = control_.get();
    if (!control_.ok() || !data_.ok())
        return;
    XcbPtr<xcb_record_query_version_reply_t> version(
        xcb_record_query_version_reply(c, xcb_record_query_version(c, 1, 13), nullptr));
    if (!version)
        return;
    context_ = xcb_generate_id(c);
    xcb_record_range_t range {};
    range.core_requests.first = XCB_GRAB_KEY;
    range.core_requests.last = XCB_GRAB_KEY;
    xcb_record_client_spec_t clients = XCB_RECORD_CS_ALL_CLIENTS;
    if (!platform::linux_impl::succeeded(c, xcb_record_create_context_checked(c, context_, 0, 1, 1, &clients, &range)))
        return;
    ok_ = true;
    thread_ = std::thread([this] { run(); });
}

GrabWatcher::~GrabWatcher()
{
    if (!thread_.joinable())
        return;
    xcb_connection_t* c = control_.get();
    xcb_record_disable_context(c, context_);
    xcb_flush(c);
    thread_.join();
    xcb_record_free_context(c, context_);
    xcb_flush(c);
}

void GrabWatcher::run()
{
    xcb_connection_t* c = data_.get();
    auto cookie = xcb_record_enable_context(c, context_);
    while (XcbPtr<xcb_record_enable_context_reply_t> reply { xcb_record_enable_context_reply(c, cookie, nullptr) }) {
        // Categories: 1 a request from a client, 5 the end of data once the context is disabled.
        if (reply->category == 5)
            return;
        if (reply->category != 1 || xcb_record_enable_context_data_length(reply.get()) == 0)
            continue;
        std::lock_guard lock(mutex_);
        grabs_.push_back(Clock::now());
    }
}

std::vector<Clock::time_point> GrabWatcher::grabsSince(Clock::time_point since)
{
    std::lock_guard lock(mutex_);
    std::vector<Clock::time_point> found;
    for (auto at : grabs_)
        if (at >= since)
            found.push_back(at);
    return found;
}

Clock::time_point Keyboard::press(std::uint8_t key) { return fake(XCB_KEY_PRESS, key); }
Clock::time_point Keyboard::release(std::uint8_t key) { return fake(XCB_KEY_RELEASE, key); }

Clock::time_point Keyboard::fake(std::uint8_t type, std::uint8_t key)
{
    xcb_connection_t* c = x_.get();
    auto at = Clock::now();
    xcb_test_fake_input(c, type, key, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    xcb_flush(c);
    return at;
}

std::vector<xcb_window_t> windowsOf(pid_t pid)
{
    XcbConnection x;
    xcb_connection_t* c = x.get();
    xcb_atom_t pidAtom = internAtom(c, "_NET_WM_PID");
    auto ofProcess = [&](xcb_window_t window) {
        auto pids = cardinals(c, window, pidAtom, XCB_ATOM_CARDINAL);
        return !pids.empty() && pid_t(pids[0]) == pid;
    };
    std::vector<xcb_window_t> found;
    for (auto window : cardinals(c, x.root(), internAtom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW))
        if (ofProcess(window))
            found.push_back(window);
    // A window manager reparents what it manages into its frames: a client window on the root is unmanaged.
    XcbPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, x.root()), nullptr));
    if (!tree)
        return found;
    xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        XcbPtr<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect
            && ofProcess(children[i]) && std::find(found.begin(), found.end(), children[i]) == found.end())
            found.push_back(children[i]);
    }
    return found;
}

std::string desktopTrouble()
{
    XcbConnection x;
    if (!x.ok())
        return "the X server refused a new connection";
    xcb_connection_t* c = x.get();
    xcb_atom_t check = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
    auto named = cardinals(c, x.root(), check, XCB_ATOM_WINDOW);
    // A window manager that died leaves the property behind, naming a window that is gone.
    if (named.empty() || cardinals(c, named[0], check, XCB_ATOM_WINDOW) != named)
        return "the window manager was gone";
    return {};
}

std::string windowTitle(xcb_window_t window)
{
    XcbConnection x;
    xcb_connection_t* c = x.get();
    for (auto [name, type] : { std::pair { "_NET_WM_NAME", internAtom(c, "UTF8_STRING") },
             std::pair { "WM_NAME", xcb_atom_t(XCB_ATOM_STRING) } }) {
        XcbPtr<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, internAtom(c, name), type, 0, 1024), nullptr));
        if (reply && reply->format == 8 && xcb_get_property_value_length(reply.get()) > 0)
            return { static_cast<const char*>(xcb_get_property_value(reply.get())),
                std::size_t(xcb_get_property_value_length(reply.get())) };
    }
    return {};
}

void closeWindow(xcb_window_t window)
{
    XcbConnection x;
    xcb_connection_t* c = x.get();
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = internAtom(c, "WM_PROTOCOLS");
    message.data.data32[0] = internAtom(c, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

void activateWindow(xcb_window_t window)
{
    XcbConnection x;
    sendToRoot(x.get(), x.root(), window, internAtom(x.get(), "_NET_ACTIVE_WINDOW"), { 2, XCB_CURRENT_TIME, 0 },
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
}

std::map<pid_t, ThreadSwitches> threadSwitches(pid_t pid)
{
    std::map<pid_t, ThreadSwitches> threads;
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* directory = ::opendir(tasks.c_str());
    if (!directory)
        return threads;
    while (dirent* entry = ::readdir(directory)) {
        if (entry->d_name[0] == '.')
            continue;
        std::string base = tasks + "/" + entry->d_name;
        ThreadSwitches thread;
        std::getline(std::ifstream(base + "/comm"), thread.name);
        std::ifstream status(base + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                thread.switches = std::stoll(line.substr(24));
        threads[std::stoi(entry->d_name)] = thread;
    }
    ::closedir(directory);
    return threads;
}

double cpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long user = 0, system = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14)
            user = std::stoll(field);
        if (i == 15) {
            system = std::stoll(field);
            break;
        }
    }
    return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

std::vector<std::string> mappedFiles(pid_t pid)
{
    std::set<std::string> files;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        auto slash = line.find('/');
        if (slash == std::string::npos || line.find(" (deleted)") != std::string::npos)
            continue;
        std::string path = line.substr(slash);
        struct stat info { };
        if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            files.insert(path);
    }
    return { files.begin(), files.end() };
}

namespace {

// Pages of a file in the page cache, in bytes.
std::size_t cachedBytesOf(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat info { };
    std::size_t cached = 0;
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        void* map = ::mmap(nullptr, std::size_t(info.st_size), PROT_READ, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            long page = ::sysconf(_SC_PAGESIZE);
            std::vector<unsigned char> resident((std::size_t(info.st_size) + page - 1) / page);
            if (::mincore(map, std::size_t(info.st_size), resident.data()) == 0)
                for (auto flag : resident)
                    cached += (flag & 1) ? std::size_t(page) : 0;
            ::munmap(map, std::size_t(info.st_size));
        }
    }
    ::close(fd);
    return cached;
}

} // namespace

std::size_t evictFromPageCache(const std::vector<std::string>& files)
{
    for (const auto& path : files) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
    return cachedBytes(files);
}

std::size_t cachedBytes(const std::vector<std::string>& files)
{
    std::size_t total = 0;
    for (const auto& path : files)
        total += cachedBytesOf(path);
    return total;
}

} // namespace veskaro::bench
