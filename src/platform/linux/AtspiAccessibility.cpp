#include "platform/linux/AtspiAccessibility.h"

// GLib's headers name a field `signals`, which Qt's headers define away: they come first.
#include <atspi/atspi.h>
#include <dbus/dbus.h>
#include <gio/gio.h>

#include "platform/Dispatch.h"
#include "platform/KeyboardEvents.h"
#include "platform/SecureInput.h"
#include "platform/TypeableText.h"
#include "platform/linux/AtspiAccessibilityText.h"
#include "platform/linux/CHandle.h"
#include "platform/linux/EwmhFrontmostApplication.h"
#include "platform/linux/Logging.h"
#include "platform/linux/XcbUtil.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

namespace veskaro::platform::linux_impl {

namespace {

using Clock = std::chrono::steady_clock;

template <class T> using GRef = CHandle<T, g_object_unref>;
template <class T> using GMemory = CHandle<T, g_free>;
using GErrorPtr = CHandle<GError, g_error_free>;
using StateSet = GRef<AtspiStateSet>;

// Collects the GError of one libatspi call.
class ErrorSlot {
public:
    GError** out() { return &raw_; }
    bool failed() const { return raw_ != nullptr; }
    ~ErrorSlot() { GErrorPtr owned(raw_); }

private:
    GError* raw_ = nullptr;
};

std::string take(gchar* text)
{
    GMemory<gchar> owned(text);
    return owned ? std::string(owned.get()) : std::string();
}

double now() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

std::int32_t ownPid() { return std::int32_t(::getpid()); }

struct Deadline {
    Clock::time_point end;
    static Deadline after(double seconds)
    {
        return { Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)) };
    }
    bool passed() const { return Clock::now() > end; }
};

GRef<AtspiAccessible> retain(AtspiAccessible* accessible)
{
    return GRef<AtspiAccessible>(ATSPI_ACCESSIBLE(g_object_ref(accessible)));
}

std::string busOf(AtspiAccessible* accessible)
{
    AtspiApplication* application = ATSPI_OBJECT(accessible)->app;
    return application && application->bus_name ? application->bus_name : "";
}

std::string pathOf(AtspiAccessible* accessible)
{
    const char* path = ATSPI_OBJECT(accessible)->path;
    return path ? path : "";
}

bool same(AtspiAccessible* a, AtspiAccessible* b) { return a == b || (busOf(a) == busOf(b) && pathOf(a) == pathOf(b)); }

} // namespace

// Which applications (by unique bus name) stopped answering. Shared by the callers and the worker.
class Silence {
public:
    bool silent(const std::string& bus) const
    {
        std::lock_guard lock(mutex_);
        return silent_.contains(bus);
    }
    // True when the application counted as answering until now.
    bool mark(const std::string& bus)
    {
        std::lock_guard lock(mutex_);
        return !bus.empty() && silent_.insert(bus).second;
    }
    void clear(const std::string& bus)
    {
        std::lock_guard lock(mutex_);
        silent_.erase(bus);
    }

private:
    mutable std::mutex mutex_;
    std::set<std::string> silent_;
};

namespace {

// --- Everything in this namespace runs on the worker. ---

std::optional<std::int32_t> pidOf(AtspiAccessible* accessible)
{
    // A unique bus name belongs to one connection, so to one process, for good.
    static std::map<std::string, std::int32_t> known;
    std::string bus = busOf(accessible);
    if (auto found = known.find(bus); found != known.end() && !bus.empty())
        return found->second;
    ErrorSlot error;
    guint pid = atspi_accessible_get_process_id(accessible, error.out());
    if (error.failed() || pid == 0)
        return std::nullopt;
    if (!bus.empty() && bus[0] == ':')
        known[bus] = std::int32_t(pid);
    return std::int32_t(pid);
}

// The states, asked of the application: libatspi keeps no states or roles for a client that runs its
// own main loop, so each call is a round trip.
StateSet statesOf(AtspiAccessible* accessible) { return StateSet(atspi_accessible_get_state_set(accessible)); }

bool hasState(AtspiAccessible* accessible, AtspiStateType state)
{
    StateSet states = statesOf(accessible);
    return states && atspi_state_set_contains(states.get(), state);
}

AtspiRole roleOf(AtspiAccessible* accessible)
{
    ErrorSlot error;
    AtspiRole role = atspi_accessible_get_role(accessible, error.out());
    return error.failed() ? ATSPI_ROLE_INVALID : role;
}

// Whether `container` is an ancestor of `node`.
bool contains(AtspiAccessible* container, AtspiAccessible* node)
{
    if (busOf(container) != busOf(node))
        return false;
    GRef<AtspiAccessible> at = retain(node);
    for (int depth = 0; depth < 64; ++depth) {
        ErrorSlot error;
        GRef<AtspiAccessible> parent(atspi_accessible_get_parent(at.get(), error.out()));
        if (!parent)
            return false;
        if (same(parent.get(), container))
            return true;
        at = std::move(parent);
    }
    return false;
}

// The objects that announced focus and have not lost it, oldest first. A container that announces
// focus while a descendant holds it goes to the front, so the descendant stays the focused one.
class FocusTracker {
public:
    static constexpr std::size_t maximumEntries = 16;

    void gained(AtspiAccessible* object)
    {
        lost(object);
        bool container = false;
        for (const auto& entry : copy())
            container = container || contains(object, entry.get());
        if (container)
            entries_.insert(entries_.begin(), retain(object));
        else
            entries_.push_back(retain(object));
        if (entries_.size() > maximumEntries)
            entries_.erase(entries_.begin());
    }

    void lost(AtspiAccessible* object)
    {
        std::erase_if(entries_, [&](const GRef<AtspiAccessible>& entry) { return same(entry.get(), object); });
    }

    // The focused object of the process, or of any process but ours; entries that lost the state
    // without telling (a closed dialog) are dropped on the way. `states` gets the object's states.
    GRef<AtspiAccessible> current(std::optional<std::int32_t> pid, StateSet* states = nullptr)
    {
        // A copy is walked: libatspi runs the events that came in while it waited for an answer, and
        // their handlers change the entries.
        const auto walked = copy();
        for (auto it = walked.rbegin(); it != walked.rend(); ++it) {
            AtspiAccessible* entry = it->get();
            auto owner = pidOf(entry);
            if (!owner || *owner == ownPid() || (pid && owner != pid))
                continue;
            StateSet read = statesOf(entry);
            if (read && atspi_state_set_contains(read.get(), ATSPI_STATE_FOCUSED)
                && !atspi_state_set_contains(read.get(), ATSPI_STATE_DEFUNCT)) {
                if (states)
                    *states = std::move(read);
                return retain(entry);
            }
            lost(entry);
        }
        return {};
    }

    AtspiAccessible* newest() const { return entries_.empty() ? nullptr : entries_.back().get(); }

private:
    std::vector<GRef<AtspiAccessible>> copy() const
    {
        std::vector<GRef<AtspiAccessible>> entries;
        for (const auto& entry : entries_)
            entries.push_back(retain(entry.get()));
        return entries;
    }

    std::vector<GRef<AtspiAccessible>> entries_;
};

} // namespace

// The one thread that talks to libatspi. libatspi cannot be set up twice in a process, so the worker
// lives until the process ends.
class AtspiWorker {
public:
    static std::shared_ptr<AtspiWorker> shared()
    {
        static auto* worker = new std::shared_ptr<AtspiWorker>(new AtspiWorker);
        return *worker;
    }

    bool isCurrent() const { return std::this_thread::get_id() == threadId_; }
    // False when there was no accessibility bus to connect to at start. The first caller waits for the
    // worker to have connected: the start of the process does not.
    bool available() const
    {
        if (!isCurrent())
            started_.wait();
        return available_;
    }
    Silence& silence() { return silence_; }
    bool passwordFocused() const { return passwordFocused_; }
    // Counts the focus events seen: an answer about the focus holds while it stays the same.
    std::uint64_t focusChanges() const { return focusChanges_; }

    void post(std::function<void()> task)
    {
        auto* heap = new std::function<void()>(std::move(task));
        GSourceFunc call = [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        };
        GDestroyNotify free = [](gpointer data) { delete static_cast<std::function<void()>*>(data); };
        if (isCurrent()) {
            g_main_context_invoke_full(context_, G_PRIORITY_DEFAULT, call, heap, free);
            return;
        }
        // From any other thread the work waits for the worker's loop, also before the worker has
        // taken its context (invoking would then run it on the caller).
        GSource* source = g_idle_source_new();
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        g_source_set_callback(source, call, heap, free);
        g_source_attach(source, context_);
        g_source_unref(source);
    }

    // Runs the work on the worker and waits at most `seconds` for its answer. Work whose caller has
    // given up by the time the worker reaches it is not run.
    template <class R> std::optional<R> run(double seconds, std::function<R()> work)
    {
        if (isCurrent())
            return work();
        struct Pending {
            std::mutex mutex;
            std::condition_variable done;
            std::optional<R> result;
            bool abandoned = false;
        };
        auto pending = std::make_shared<Pending>();
        post([pending, work = std::move(work)] {
            {
                std::lock_guard lock(pending->mutex);
                if (pending->abandoned)
                    return;
            }
            R result = work();
            {
                std::lock_guard lock(pending->mutex);
                pending->result = std::move(result);
            }
            pending->done.notify_all();
        });
        std::unique_lock lock(pending->mutex);
        if (!pending->done.wait_for(
                lock, std::chrono::duration<double>(seconds), [&] { return pending->result.has_value(); })) {
            pending->abandoned = true;
            return std::nullopt;
        }
        return std::move(pending->result);
    }

    // Called when a call to the application timed out: later calls fail at once until a ping is
    // answered. Any thread.
    void noteSilent(const std::string& bus, const char* waitedFor)
    {
        if (!silence_.mark(bus))
            return;
        qCDebug(logAtspi) << "AT-SPI:" << bus.c_str() << "did not answer" << waitedFor
                          << "in time; its calls fail at once until it answers a ping";
        post([this, bus] { probe(bus); });
    }

    // --- Worker thread only. ---
    AtspiAccessible* desktop() const { return desktop_; }
    FocusTracker& focus() { return focus_; }

    TextCounting countingFor(AtspiAccessible* accessible)
    {
        std::string bus = busOf(accessible);
        if (auto found = counting_.find(bus); found != counting_.end())
            return found->second;
        AtspiApplication* application = ATSPI_OBJECT(accessible)->app;
        TextCounting counting;
        if (application && application->root) {
            counting = countingOf(take(atspi_accessible_get_toolkit_name(application->root, nullptr)),
                take(atspi_accessible_get_name(application->root, nullptr)));
        }
        counting_[bus] = counting;
        return counting;
    }
    void learnCounting(AtspiAccessible* accessible, bool offsetsInUtf16)
    {
        auto& counting = counting_[busOf(accessible)];
        if (counting.offsetsInUtf16 == offsetsInUtf16)
            return;
        qCDebug(logAtspi) << "AT-SPI:" << busOf(accessible).c_str() << "counts offsets in"
                          << (offsetsInUtf16 ? "UTF-16 units" : "characters");
        counting.offsetsInUtf16 = offsetsInUtf16;
    }

private:
    AtspiWorker()
        : context_(g_main_context_new())
    {
        std::promise<void> ready;
        started_ = ready.get_future().share();
        std::thread([this, ready = std::move(ready)]() mutable {
            threadId_ = std::this_thread::get_id();
            g_main_context_push_thread_default(context_);
            // Without an accessibility bus libatspi has nothing to talk to and must not be used.
            int status = atspi_init();
            available_ = (status == 0 || status == 1) && atspi_get_a11y_bus();
            if (!available_) {
                qCDebug(logAtspi) << "AT-SPI: no accessibility bus at start; no field can be read and the process is"
                                  << "not trusted";
                ready.set_value();
                g_main_loop_run(g_main_loop_new(context_, false));
                return;
            }
            atspi_set_main_context(context_);
            atspi_set_timeout(AtspiAccessibility::busTimeoutMs, AtspiAccessibility::busTimeoutMs * 10);
            desktop_ = atspi_get_desktop(0);
            watchDirectConnections();
            // State changes, so that libatspi's cached states stay current and the focus is known
            // without asking.
            AtspiEventListener* listener = atspi_event_listener_new(
                [](AtspiEvent* event, void* data) {
                    static_cast<AtspiWorker*>(data)->stateChanged(event);
                    g_boxed_free(ATSPI_TYPE_EVENT, event);
                },
                this, nullptr);
            // Applications send only the events someone listens to: just the states read here.
            for (const char* state :
                { "focused", "enabled", "sensitive", "editable", "multi-line", "defunct", "selectable-text", "active" })
                atspi_event_listener_register(
                    listener, (std::string("object:state-changed:") + state).c_str(), nullptr);
            GMainLoop* loop = g_main_loop_new(context_, false);
            ready.set_value();
            g_main_loop_run(loop);
        }).detach();
    }

    // libatspi attaches its direct connections to applications to the process's default GLib context,
    // which Qt's main thread runs, so that their messages would reach libatspi on two threads. Each is
    // moved to the worker's context as soon as it appears: the main thread stops at once (the move
    // goes ahead of anything else it has to do, before the connection's first answer can have come
    // in), and the worker moves it while neither thread can be using it.
    static constexpr auto moveWait = std::chrono::seconds(2);

    void watchDirectConnections()
    {
        dbus_connection_allocate_data_slot(&movedSlot_);
        static GSourceFuncs funcs { [](GSource* source, gint* timeout) -> gboolean {
                                       *timeout = -1;
                                       reinterpret_cast<WatchSource*>(source)->worker->moveDirectConnections();
                                       return false;
                                   },
            nullptr, [](GSource*, GSourceFunc, gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr,
            nullptr };
        GSource* source = g_source_new(&funcs, sizeof(WatchSource));
        reinterpret_cast<WatchSource*>(source)->worker = this;
        g_source_attach(source, context_);
        g_source_unref(source);
    }
    struct WatchSource {
        GSource source;
        AtspiWorker* worker;
    };

    void moveDirectConnections()
    {
        if (!desktop_ || !desktop_->children)
            return;
        for (guint i = 0; i < desktop_->children->len; ++i)
            moveDirectConnection(ATSPI_OBJECT(g_ptr_array_index(desktop_->children, i))->app);
    }
    void moveDirectConnection(AtspiApplication* application)
    {
        if (!application || !application->bus || application->bus == atspi_get_a11y_bus() || movedSlot_ < 0
            || dbus_connection_get_data(application->bus, movedSlot_))
            return;
        dbus_connection_set_data(application->bus, movedSlot_, this, nullptr);
        struct Move {
            AtspiWorker* worker;
            DBusConnection* connection;
        };
        g_main_context_invoke_full(
            nullptr, G_PRIORITY_HIGH,
            [](gpointer data) -> gboolean {
                // On the thread that runs the default context.
                auto* move = static_cast<Move*>(data);
                auto moved = std::make_shared<std::promise<void>>();
                auto done = moved->get_future();
                AtspiWorker* worker = move->worker;
                DBusConnection* connection = dbus_connection_ref(move->connection);
                worker->post([worker, connection, moved] {
                    atspi_dbus_connection_setup_with_g_main(connection, worker->context_);
                    dbus_connection_unref(connection);
                    moved->set_value();
                });
                if (done.wait_for(moveWait) != std::future_status::ready)
                    qCDebug(logAtspi) << "AT-SPI: the worker did not take an application's connection within"
                                      << moveWait.count() << "s";
                return G_SOURCE_REMOVE;
            },
            new Move { this, dbus_connection_ref(application->bus) },
            [](gpointer data) {
                // The application may be gone and libatspi's reference with it: the last one must go
                // on the worker, or the connection is finalized here while the worker dispatches it.
                auto* move = static_cast<Move*>(data);
                move->worker->post([connection = move->connection] { dbus_connection_unref(connection); });
                delete move;
            });
    }

    void stateChanged(AtspiEvent* event)
    {
        if (event->source)
            moveDirectConnection(ATSPI_OBJECT(event->source)->app);
        if (!event->source || !event->type || std::strcmp(event->type, "object:state-changed:focused") != 0)
            return;
        // Our own windows are never a target, and asking about them would wait for our main thread.
        if (pidOf(event->source) == ownPid())
            return;
        ++focusChanges_;
        if (event->detail1 == 1)
            focus_.gained(event->source);
        else
            focus_.lost(event->source);
        AtspiAccessible* newest = focus_.newest();
        passwordFocused_ = newest && roleOf(newest) == ATSPI_ROLE_PASSWORD_TEXT;
    }

    // Pings the application until it answers; the answer ends its silence at once.
    void probe(const std::string& bus)
    {
        if (!silence_.silent(bus) || !probing_.insert(bus).second)
            return;
        DBusConnection* connection = atspi_get_a11y_bus();
        DBusMessage* ping
            = connection ? dbus_message_new_method_call(bus.c_str(), "/", DBUS_INTERFACE_PEER, "Ping") : nullptr;
        DBusPendingCall* call = nullptr;
        bool sent = ping && dbus_connection_send_with_reply(connection, ping, &call, AtspiAccessibility::probeTimeoutMs)
            && call;
        if (ping)
            dbus_message_unref(ping);
        if (!sent) {
            probing_.erase(bus);
            silence_.clear(bus);
            return;
        }
        struct Probe {
            AtspiWorker* worker;
            std::string bus;
        };
        dbus_pending_call_set_notify(
            call,
            [](DBusPendingCall* done, void* data) {
                auto* probe = static_cast<Probe*>(data);
                DBusMessage* reply = dbus_pending_call_steal_reply(done);
                bool timedOut = reply && dbus_message_is_error(reply, DBUS_ERROR_NO_REPLY);
                if (reply)
                    dbus_message_unref(reply);
                AtspiWorker* worker = probe->worker;
                std::string probed = probe->bus;
                worker->probing_.erase(probed);
                if (timedOut) {
                    worker->post([worker, probed] { worker->probe(probed); });
                    return;
                }
                // An answer of any kind, an error too, means the process reads its messages again.
                worker->silence_.clear(probed);
                qCDebug(logAtspi) << "AT-SPI:" << probed.c_str() << "answers again";
            },
            new Probe { this, bus }, [](void* data) { delete static_cast<Probe*>(data); });
        dbus_pending_call_unref(call);
    }

    GMainContext* context_;
    std::atomic<std::thread::id> threadId_;
    std::shared_future<void> started_;
    bool available_ = false;
    AtspiAccessible* desktop_ = nullptr;
    Silence silence_;
    FocusTracker focus_;
    std::atomic<bool> passwordFocused_ { false };
    std::atomic<std::uint64_t> focusChanges_ { 0 };
    std::set<std::string> probing_;
    std::map<std::string, TextCounting> counting_;
    dbus_int32_t movedSlot_ = -1;
};

namespace {

// What an AXUIElement of ours holds. The accessible itself is touched on the worker only.
class AtspiHandle final : public AXElementHandle {
public:
    enum class Kind { application, systemWide, object, standIn };

    AtspiHandle(Kind kind, std::int32_t pid)
        : kind(kind)
        , pid(pid)
    {
    }
    AtspiHandle(Kind kind, AtspiAccessible* accessible, std::int32_t pid, std::shared_ptr<AtspiWorker> worker)
        : kind(kind)
        , pid(pid)
        , accessible(accessible)
        , busName(busOf(accessible))
        , path(pathOf(accessible))
        , worker_(std::move(worker))
    {
    }
    // A window whose application is not on the accessibility bus.
    AtspiHandle(std::int32_t pid, std::uint32_t window)
        : kind(Kind::standIn)
        , pid(pid)
        , window(window)
    {
    }
    ~AtspiHandle() override
    {
        if (accessible)
            worker_->post([accessible = accessible] { g_object_unref(accessible); });
    }

    bool equals(const AXElementHandle& other) const override
    {
        auto* that = dynamic_cast<const AtspiHandle*>(&other);
        if (!that || that->kind != kind)
            return false;
        switch (kind) {
        case Kind::object:
            return busName == that->busName && path == that->path;
        case Kind::standIn:
            if (accessible || that->accessible)
                return busName == that->busName && path == that->path;
            return pid == that->pid && window == that->window;
        case Kind::application:
            return pid == that->pid;
        case Kind::systemWide:
            return true;
        }
        return false;
    }

    std::string key() const { return busName + path; }

    const Kind kind;
    const std::int32_t pid;
    AtspiAccessible* const accessible = nullptr;
    const std::string busName;
    const std::string path;
    // The active window when a stand-in was made: typing goes there only while it stays active.
    std::uint32_t window = 0;
    mutable std::atomic<double> timeout { 0 };

private:
    std::shared_ptr<AtspiWorker> worker_;
};

const AtspiHandle* handleOf(const AXUIElement& element) { return dynamic_cast<const AtspiHandle*>(element.handle()); }

double boundOf(const AtspiHandle* handle)
{
    double timeout = handle ? handle->timeout.load() : 0;
    return timeout > 0 ? timeout : AtspiAccessibility::defaultTimeout;
}

// --- Everything below runs on the worker, up to the definitions of AtspiAccessibility's members. ---

// Depth-first search for an object with the FOCUSED state; `budget` bounds the objects visited. An
// object that manages its descendants (a document, a long list) is asked through its Collection
// interface, in one call; without one its children are visited like any others.
GRef<AtspiAccessible> findFocused(AtspiAccessible* node, int& budget, const Deadline& deadline)
{
    if (--budget < 0 || deadline.passed())
        return nullptr;
    StateSet states = statesOf(node);
    if (!states)
        return nullptr;
    if (atspi_state_set_contains(states.get(), ATSPI_STATE_FOCUSED))
        return retain(node);
    if (atspi_state_set_contains(states.get(), ATSPI_STATE_MANAGES_DESCENDANTS)) {
        if (GRef<AtspiCollection> collection { atspi_accessible_get_collection_iface(node) }) {
            StateSet wanted(atspi_state_set_new(nullptr));
            atspi_state_set_add(wanted.get(), ATSPI_STATE_FOCUSED);
            GRef<AtspiMatchRule> rule(
                atspi_match_rule_new(wanted.get(), ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_NONE,
                    nullptr, ATSPI_Collection_MATCH_NONE, nullptr, ATSPI_Collection_MATCH_NONE, false));
            ErrorSlot error;
            GArray* found = atspi_collection_get_matches(
                collection.get(), rule.get(), ATSPI_Collection_SORT_ORDER_CANONICAL, 1, true, error.out());
            GRef<AtspiAccessible> match;
            if (found) {
                if (found->len > 0)
                    match = retain(g_array_index(found, AtspiAccessible*, 0));
                for (guint i = 0; i < found->len; ++i)
                    g_object_unref(g_array_index(found, AtspiAccessible*, i));
                g_array_free(found, true);
            }
            if (match || !error.failed())
                return match;
        }
    }
    ErrorSlot error;
    int count = atspi_accessible_get_child_count(node, error.out());
    for (int i = 0; i < count && budget > 0; ++i) {
        ErrorSlot childError;
        GRef<AtspiAccessible> child(atspi_accessible_get_child_at_index(node, i, childError.out()));
        if (!child)
            continue;
        if (auto found = findFocused(child.get(), budget, deadline))
            return found;
    }
    return nullptr;
}

// The applications on the bus, without our own. `complete` says whether every one of them was read
// with its process id: only then may a process be taken as not on the bus.
std::vector<GRef<AtspiAccessible>> applications(AtspiAccessible* desktop, bool& complete)
{
    std::vector<GRef<AtspiAccessible>> result;
    complete = false;
    if (!desktop)
        return result;
    ErrorSlot error;
    int count = atspi_accessible_get_child_count(desktop, error.out());
    complete = !error.failed();
    for (int i = 0; i < count; ++i) {
        ErrorSlot childError;
        GRef<AtspiAccessible> application(atspi_accessible_get_child_at_index(desktop, i, childError.out()));
        auto pid = application ? pidOf(application.get()) : std::nullopt;
        complete = complete && pid;
        if (application && pid != ownPid())
            result.push_back(std::move(application));
    }
    return result;
}

struct FocusLookup {
    GRef<AtspiAccessible> object;
    std::int32_t pid = 0;
    AtspiRole role = ATSPI_ROLE_INVALID;
    StateSet states; // as read to find the object, when it came from the focus events
    bool terminal = false;
    bool offTheBus = false; // the process has no application on the accessibility bus
};

// The focused object of one application (pid) or of whichever application has the focus: from the
// focus events, else by searching the active window.
FocusLookup focusedObject(AtspiWorker& worker, std::optional<std::int32_t> pid, const Deadline& deadline)
{
    FocusLookup lookup;
    GRef<AtspiAccessible> found = worker.focus().current(pid, &lookup.states);
    if (!found) {
        bool onTheBus = false;
        bool complete = false;
        for (auto& application : applications(worker.desktop(), complete)) {
            if (pid && pidOf(application.get()) != pid)
                continue;
            onTheBus = true;
            if (worker.silence().silent(busOf(application.get())))
                continue;
            atspi_accessible_clear_cache(application.get());
            ErrorSlot error;
            int count = atspi_accessible_get_child_count(application.get(), error.out());
            // The active window first; without one, an application of the given pid is searched whole.
            std::vector<GRef<AtspiAccessible>> windows;
            for (int i = 0; i < count; ++i) {
                ErrorSlot childError;
                GRef<AtspiAccessible> window(
                    atspi_accessible_get_child_at_index(application.get(), i, childError.out()));
                if (window && hasState(window.get(), ATSPI_STATE_ACTIVE))
                    windows.insert(windows.begin(), std::move(window));
                else if (window && pid)
                    windows.push_back(std::move(window));
            }
            for (auto& window : windows) {
                atspi_accessible_clear_cache(window.get());
                int budget = 600;
                if ((found = findFocused(window.get(), budget, deadline)))
                    break;
            }
            if (found)
                break;
        }
        if (!found) {
            lookup.offTheBus = pid && !onTheBus && complete;
            if (pid && !onTheBus && !complete)
                qCDebug(logAtspi) << "AT-SPI: the applications on the bus could not all be read; no stand-in";
            return lookup;
        }
        // Found once, the object is known until it says it lost the focus.
        worker.focus().gained(found.get());
    }
    auto owner = pidOf(found.get());
    if (!owner)
        return lookup;
    lookup.pid = *owner;
    lookup.role = roleOf(found.get());
    lookup.terminal = lookup.role == ATSPI_ROLE_TERMINAL;
    lookup.object = std::move(found);
    return lookup;
}

std::string axRole(AtspiAccessible* accessible, AtspiRole role, bool multiLine)
{
    switch (role) {
    case ATSPI_ROLE_INVALID:
        return {};
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_PASSWORD_TEXT:
    case ATSPI_ROLE_SPIN_BUTTON:
        return "AXTextField";
    case ATSPI_ROLE_TEXT:
        return multiLine ? "AXTextArea" : "AXTextField";
    case ATSPI_ROLE_COMBO_BOX:
        return "AXComboBox";
    case ATSPI_ROLE_DOCUMENT_WEB:
        return "AXWebArea";
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_TOGGLE_BUTTON:
        return "AXButton";
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
        return "AXMenuItem";
    case ATSPI_ROLE_CHECK_BOX:
        return "AXCheckBox";
    case ATSPI_ROLE_RADIO_BUTTON:
        return "AXRadioButton";
    case ATSPI_ROLE_SLIDER:
        return "AXSlider";
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
        return "AXStaticText";
    default: {
        // Other roles keep their AT-SPI name, which matches none of the roles the engine knows.
        std::string name = take(atspi_accessible_get_role_name(accessible, nullptr));
        std::string out = "AXAtspi";
        for (char c : name)
            if (c != ' ')
                out.push_back(c);
        return out;
    }
    }
}

} // namespace

// What the engine asks of an object besides its text, from one reading of its role and states.
struct ObjectFacts {
    AtspiRole role = ATSPI_ROLE_INVALID;
    std::string axRole; // empty when the role could not be read
    bool statesRead = false;
    bool enabled = false;
    bool editable = false;
    bool selectableText = false;
    bool textInterface = false;
    bool editableTextInterface = false;
};

// One reading of an object: its text first (an application that stopped answering is found out
// there), then its role and states.
struct ObjectReading {
    TextRead text;
    ObjectFacts facts;
};

namespace {

ObjectFacts readFacts(AtspiAccessible* accessible, AtspiRole role, StateSet states)
{
    ObjectFacts facts;
    facts.role = role;
    if (!states)
        states = statesOf(accessible);
    facts.statesRead = bool(states);
    auto has = [&](AtspiStateType state) { return states && atspi_state_set_contains(states.get(), state); };
    facts.axRole = axRole(accessible, role, has(ATSPI_STATE_MULTI_LINE));
    facts.enabled = has(ATSPI_STATE_ENABLED) || has(ATSPI_STATE_SENSITIVE);
    facts.editable = has(ATSPI_STATE_EDITABLE);
    facts.selectableText = has(ATSPI_STATE_SELECTABLE_TEXT);
    facts.textInterface = GRef<AtspiText>(atspi_accessible_get_text_iface(accessible)) != nullptr;
    facts.editableTextInterface
        = GRef<AtspiEditableText>(atspi_accessible_get_editable_text_iface(accessible)) != nullptr;
    return facts;
}

// The text of an object with its selection (or caret), with the toolkit's counting; a text that shows
// how the toolkit counts teaches it for the application.
std::optional<TextSnapshot> readSnapshot(AtspiWorker& worker, AtspiAccessible* accessible, AtspiText* text)
{
    ErrorSlot error;
    TextSnapshot state;
    state.text = decodeUtf8(take(atspi_text_get_text(text, 0, -1, error.out())));
    if (error.failed())
        return std::nullopt;
    state.counting = worker.countingFor(accessible);
    if (std::any_of(state.text.begin(), state.text.end(), [](char32_t c) { return c >= 0x10000; })) {
        ErrorSlot countError;
        int count = atspi_text_get_character_count(text, countError.out());
        if (auto utf16 = countError.failed() ? std::nullopt : offsetsInUtf16From(state.text, count)) {
            worker.learnCounting(accessible, *utf16);
            state.counting.offsetsInUtf16 = *utf16;
        }
    }
    ErrorSlot countError;
    int selections = atspi_text_get_n_selections(text, countError.out());
    if (!countError.failed() && selections > 0) {
        ErrorSlot rangeError;
        GMemory<AtspiRange> range(atspi_text_get_selection(text, 0, rangeError.out()));
        if (range && !rangeError.failed() && range->start_offset != range->end_offset) {
            state.start = state.characterOffset(std::min(range->start_offset, range->end_offset));
            state.end = state.characterOffset(std::max(range->start_offset, range->end_offset));
            state.hasCaret = true;
            return state;
        }
    }
    ErrorSlot caretError;
    int caret = atspi_text_get_caret_offset(text, caretError.out());
    if (!caretError.failed() && caret >= 0) {
        state.start = state.end = state.characterOffset(caret);
        state.hasCaret = true;
    }
    return state;
}

// Text and EditableText of one object through libatspi.
class AtspiTextPort final : public EditableTextPort {
public:
    AtspiTextPort(AtspiWorker& worker, AtspiAccessible* accessible, AtspiText* text, AtspiEditableText* editable)
        : worker_(worker)
        , accessible_(accessible)
        , text_(text)
        , editable_(editable)
    {
    }
    // A call that got no answer may still be carried out later: nothing read after it can be trusted
    // to put anything back.
    std::optional<TextSnapshot> read() override
    {
        if (unanswered_)
            return std::nullopt;
        return readSnapshot(worker_, accessible_, text_);
    }
    bool deleteText(std::int64_t start, std::int64_t end) override
    {
        ErrorSlot error;
        bool done = atspi_editable_text_delete_text(editable_, gint(start), gint(end), error.out());
        unanswered_ = unanswered_ || error.failed();
        return done && !error.failed();
    }
    bool insertText(std::int64_t at, const std::string& utf8, std::int64_t length) override
    {
        ErrorSlot error;
        bool done = atspi_editable_text_insert_text(editable_, gint(at), utf8.c_str(), gint(length), error.out());
        unanswered_ = unanswered_ || error.failed();
        return done && !error.failed();
    }
    bool select(std::int64_t start, std::int64_t end) override
    {
        ErrorSlot countError;
        int selections = atspi_text_get_n_selections(text_, countError.out());
        ErrorSlot error;
        if (start == end) {
            // Moving the caret ends a selection in the toolkits we know; make sure of it.
            if (selections > 0)
                atspi_text_remove_selection(text_, 0, nullptr);
            atspi_text_set_caret_offset(text_, gint(start), error.out());
        } else if (selections > 0) {
            atspi_text_set_selection(text_, 0, gint(start), gint(end), error.out());
        } else {
            atspi_text_add_selection(text_, gint(start), gint(end), error.out());
        }
        return !error.failed();
    }

private:
    AtspiWorker& worker_;
    AtspiAccessible* accessible_;
    AtspiText* text_;
    AtspiEditableText* editable_;
    bool unanswered_ = false;
};

// `role` and `states` when they were read a moment ago.
ObjectReading readObject(
    AtspiWorker& worker, AtspiAccessible* accessible, std::optional<AtspiRole> role = {}, StateSet states = {})
{
    ObjectReading reading;
    GRef<AtspiText> text(atspi_accessible_get_text_iface(accessible));
    if (!text) {
        reading.text = { AXError::attributeUnsupported, {} };
    } else if (auto snapshot = readSnapshot(worker, accessible, text.get())) {
        reading.text = { AXError::success, std::move(snapshot) };
    } else {
        reading.text = { AXError::cannotComplete, {} };
        return reading;
    }
    reading.facts = readFacts(accessible, role ? *role : roleOf(accessible), std::move(states));
    return reading;
}

// The attributes answered from the role and states.
std::optional<AXAttributeRead> factAttribute(const ObjectFacts& facts, const std::string& attribute)
{
    auto ok = [](AXAttributeValue value) { return AXAttributeRead { AXError::success, std::move(value) }; };
    const bool password = facts.role == ATSPI_ROLE_PASSWORD_TEXT;
    if (attribute == "AXRole")
        return facts.axRole.empty() ? AXAttributeRead { AXError::invalidUIElement, {} } : ok(facts.axRole);
    if (attribute == "AXSubrole")
        return password ? ok(std::string("AXSecureTextField")) : AXAttributeRead { AXError::noValue, {} };
    if (attribute == "AXContainsProtectedContent")
        return ok(password);
    if (attribute == "AXEnabled")
        return facts.statesRead ? ok(facts.enabled) : AXAttributeRead { AXError::cannotComplete, {} };
    if (attribute == "AXEditableAncestor" && !facts.editable)
        return AXAttributeRead { AXError::noValue, {} };
    if (attribute == "AXEditableAncestor")
        return std::nullopt;
    return AXAttributeRead { AXError::attributeUnsupported, {} };
}

AXSettableAnswer factSettable(const ObjectFacts& facts, const std::string& attribute)
{
    if (attribute == "AXSelectedText")
        return AXSettableAnswer { AXError::success,
            facts.textInterface && facts.editableTextInterface && facts.editable };
    if (attribute == "AXSelectedTextRange")
        return AXSettableAnswer { AXError::success, facts.textInterface && (facts.editable || facts.selectableText) };
    if (attribute == "AXValue" || attribute == "AXRole" || attribute == "AXEnabled")
        return AXSettableAnswer { AXError::success, false };
    return AXSettableAnswer { AXError::attributeUnsupported, false };
}

// The outermost editable object of an editable one, as an element.
AXAttributeRead editableAncestor(const AtspiHandle& handle)
{
    GRef<AtspiAccessible> top = retain(handle.accessible);
    for (int depth = 0; depth < 64; ++depth) {
        ErrorSlot error;
        GRef<AtspiAccessible> parent(atspi_accessible_get_parent(top.get(), error.out()));
        if (!parent || !hasState(parent.get(), ATSPI_STATE_EDITABLE))
            break;
        top = std::move(parent);
    }
    auto pid = pidOf(top.get()).value_or(handle.pid);
    return { AXError::success,
        AXUIElement(
            std::make_shared<AtspiHandle>(AtspiHandle::Kind::object, top.release(), pid, AtspiWorker::shared())) };
}

AXError writeSelectedText(AtspiWorker& worker, AtspiAccessible* accessible, const std::string& inserted)
{
    GRef<AtspiText> text(atspi_accessible_get_text_iface(accessible));
    GRef<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(accessible));
    if (!text || !editable || !hasState(accessible, ATSPI_STATE_EDITABLE))
        return AXError::attributeUnsupported;
    AtspiTextPort port(worker, accessible, text.get(), editable.get());
    auto before = port.read();
    if (!before || !before->hasCaret)
        return AXError::cannotComplete;
    return replaceSelection(port, *before, inserted);
}

// How long a selection write waits for the field to show it.
constexpr double selectionSettleTime = 0.1;

AXError writeSelectedRange(AtspiWorker& worker, AtspiAccessible* accessible, const AXRange& range)
{
    GRef<AtspiText> text(atspi_accessible_get_text_iface(accessible));
    if (!text)
        return AXError::attributeUnsupported;
    AtspiTextPort port(worker, accessible, text.get(), nullptr);
    auto state = port.read();
    if (!state)
        return AXError::cannotComplete;
    auto first = state->charactersAtUtf16(range.location);
    auto last = state->charactersAtUtf16(range.location + range.length);
    if (!first || !last || range.length < 0)
        return AXError::illegalArgument;
    if (!port.select(state->toolkitOffset(*first), state->toolkitOffset(*last)))
        return AXError::cannotComplete;
    // LibreOffice applies a selection after it has answered: the write is done once it shows.
    auto deadline = Deadline::after(selectionSettleTime);
    auto now = port.read();
    for (; now && now->selectedRange() != range && !deadline.passed(); now = port.read())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!now || now->selectedRange() != range)
        qCDebug(logAtspi) << "AXSelectedTextRange: the field did not show the selection within" << selectionSettleTime
                          << "s";
    return AXError::success;
}

bool busIsEnabled()
{
    ErrorSlot error;
    GRef<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (!bus)
        return false;
    ErrorSlot callError;
    GVariant* reply = g_dbus_connection_call_sync(bus.get(), "org.a11y.Bus", "/org/a11y/bus",
        "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", "org.a11y.Status", "IsEnabled"),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, AtspiAccessibility::busTimeoutMs, nullptr, callError.out());
    if (!reply)
        return false;
    GVariant* inner = nullptr;
    g_variant_get(reply, "(v)", &inner);
    bool enabled = inner && g_variant_is_of_type(inner, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(inner);
    if (inner)
        g_variant_unref(inner);
    g_variant_unref(reply);
    return enabled;
}

AXAttributeRead standInAttribute(const std::string& attribute)
{
    if (attribute == "AXRole")
        return { AXError::success, std::string("AXTextArea") };
    if (attribute == "AXEnabled")
        return { AXError::success, true };
    if (attribute == "AXContainsProtectedContent")
        return { AXError::success, false };
    if (attribute == "AXSubrole" || attribute == "AXValue" || attribute == "AXSelectedText"
        || attribute == "AXSelectedTextRange")
        return { AXError::noValue, {} };
    return { AXError::attributeUnsupported, {} };
}

} // namespace

// Readings taken within the current main-queue task, by element, and the focused element looked up in
// it; a write or the end of the task forgets them.
struct AtspiAccessibility::Snapshots {
    // A reader outside any task (a test's own thread of control) gets at most this old a reading.
    static constexpr double lifetime = 0.005;
    struct Entry {
        double takenAt = 0;
        ObjectReading read;
    };
    std::map<std::string, Entry> byElement;
    Entry scratch; // a reading that is not kept
    // The focused element as looked up in this task (by pid, 0 for the system-wide element); it
    // stands only while no focus event has come in since.
    struct Focus {
        double takenAt = 0;
        std::uint64_t focusChanges = 0;
        AXAttributeRead answer;
    };
    std::map<std::int32_t, Focus> focusByPid;
    bool forgetScheduled = false;

    void forget()
    {
        byElement.clear();
        focusByPid.clear();
    }
};

// Whether a reading may be kept until the current main-queue task ends; the first one kept arranges
// for every reading to be forgotten then.
bool AtspiAccessibility::keepForThisTask()
{
    if (!Installed<Dispatcher>::available() || !mainQueue().isCurrent())
        return false;
    if (!snapshots_->forgetScheduled) {
        snapshots_->forgetScheduled = true;
        mainQueue().async([weak = std::weak_ptr<Snapshots>(snapshots_)] {
            if (auto snapshots = weak.lock()) {
                snapshots->forget();
                snapshots->forgetScheduled = false;
            }
        });
    }
    return true;
}

AtspiAccessibility::AtspiAccessibility(EwmhFrontmostApplication* windows)
    : worker_(AtspiWorker::shared())
    , windows_(windows)
    , snapshots_(std::make_shared<Snapshots>())
{
    // The tray and the key grabs need none of this: it is asked on the worker, and the first caller
    // of `isProcessTrusted` waits for the answer.
    trust_->refreshing = true;
    worker_->post([trust = trust_] {
        XcbConnection connection;
        trust->serverOffersInput = connection.ok() && hasExtension(connection.get(), "XInputExtension")
            && hasExtension(connection.get(), "XTEST");
        trust->busEnabled = busIsEnabled();
        trust->checkedAt = now();
        trust->refreshing = false;
        std::lock_guard lock(trust->mutex);
        trust->firstAnswered = true;
        trust->answered.notify_all();
    });
}

AtspiAccessibility::~AtspiAccessibility() = default;

bool AtspiAccessibility::isProcessTrusted()
{
    if (!worker_->available())
        return false;
    if (!trust_->firstWaitOver) {
        // As long as asking at start would have taken; an answer that comes later is still taken.
        std::unique_lock lock(trust_->mutex);
        trust_->answered.wait_for(
            lock, std::chrono::milliseconds(busTimeoutMs * 2), [&] { return trust_->firstAnswered.load(); });
        trust_->firstWaitOver = true;
    }
    if (trust_->firstAnswered && now() - trust_->checkedAt > trustRefreshInterval)
        refreshTrust();
    return trust_->serverOffersInput && trust_->busEnabled;
}

void AtspiAccessibility::refreshTrust()
{
    if (trust_->refreshing.exchange(true))
        return;
    // The answer arrives later; until then the last one stands, so that asking never blocks.
    worker_->post([trust = trust_] {
        trust->busEnabled = busIsEnabled();
        trust->checkedAt = now();
        trust->refreshing = false;
    });
}

AXUIElement AtspiAccessibility::applicationElement(std::int32_t pid)
{
    return AXUIElement(std::make_shared<AtspiHandle>(AtspiHandle::Kind::application, pid));
}

AXUIElement AtspiAccessibility::systemWideElement()
{
    return AXUIElement(std::make_shared<AtspiHandle>(AtspiHandle::Kind::systemWide, 0));
}

AXError AtspiAccessibility::setMessagingTimeout(const AXUIElement& element, double seconds)
{
    const AtspiHandle* handle = handleOf(element);
    if (!handle || seconds < 0)
        return AXError::illegalArgument;
    handle->timeout = seconds;
    return AXError::success;
}

const ObjectReading& AtspiAccessibility::readingOf(const AXUIElement& element)
{
    const AtspiHandle* handle = handleOf(element);
    auto& entries = snapshots_->byElement;
    if (auto cached = entries.find(handle->key());
        cached != entries.end() && now() - cached->second.takenAt < Snapshots::lifetime)
        return cached->second.read;
    ObjectReading read;
    if (!worker_->silence().silent(handle->busName)) {
        auto worker = worker_;
        auto answer = worker_->run<ObjectReading>(
            boundOf(handle), [worker, element, handle] { return readObject(*worker, handle->accessible); });
        if (!answer)
            worker_->noteSilent(handle->busName, "a read");
        if (answer)
            read = std::move(*answer);
    }
    return remember(handle->key(), std::move(read));
}

// Kept for the rest of this task only: the next step of an insertion must see the field anew.
const ObjectReading& AtspiAccessibility::remember(const std::string& key, ObjectReading read)
{
    bool keep = read.text.error != AXError::cannotComplete && keepForThisTask();
    auto& slot = keep ? snapshots_->byElement[key] : snapshots_->scratch;
    slot = { now(), std::move(read) };
    return slot.read;
}

AXAttributeRead AtspiAccessibility::copyAttributeValue(const AXUIElement& element, const std::string& attribute)
{
    const AtspiHandle* handle = handleOf(element);
    if (!handle)
        return { AXError::illegalArgument, {} };
    if (!isProcessTrusted())
        return { AXError::apiDisabled, {} };
    if (handle->pid == ownPid())
        return { AXError::cannotComplete, {} };
    if (handle->kind == AtspiHandle::Kind::standIn)
        return standInAttribute(attribute);
    if (handle->kind == AtspiHandle::Kind::object) {
        // The object is read once, whatever is asked, and answers every attribute from that reading.
        const ObjectReading& reading = readingOf(element);
        const TextRead& text = reading.text;
        if (text.error == AXError::cannotComplete)
            return { AXError::cannotComplete, {} };
        if (attribute == "AXValue" || attribute == "AXSelectedText" || attribute == "AXSelectedTextRange") {
            if (!text.snapshot)
                return { text.error, {} };
            if (attribute == "AXValue")
                return { AXError::success, text.snapshot->value() };
            if (!text.snapshot->hasCaret)
                return { AXError::noValue, {} };
            if (attribute == "AXSelectedText")
                return { AXError::success, text.snapshot->selectedText() };
            return { AXError::success, text.snapshot->selectedRange() };
        }
        if (auto answer = factAttribute(reading.facts, attribute))
            return *answer;
        auto answer
            = worker_->run<AXAttributeRead>(boundOf(handle), [element, handle] { return editableAncestor(*handle); });
        if (!answer)
            worker_->noteSilent(handle->busName, attribute.c_str());
        return answer.value_or(AXAttributeRead { AXError::cannotComplete, {} });
    }
    if (attribute == "AXRole")
        return { AXError::success,
            std::string(handle->kind == AtspiHandle::Kind::application ? "AXApplication" : "AXSystemWide") };
    if (attribute != "AXFocusedUIElement")
        return { AXError::attributeUnsupported, {} };

    std::optional<std::int32_t> pid;
    if (handle->kind == AtspiHandle::Kind::application)
        pid = handle->pid;
    // Asked again in the same task with no focus event since, the answer stands.
    const std::uint64_t focusChanges = worker_->focusChanges();
    auto& remembered = snapshots_->focusByPid;
    if (auto found = remembered.find(pid.value_or(0)); found != remembered.end()
        && found->second.focusChanges == focusChanges && now() - found->second.takenAt < Snapshots::lifetime)
        return found->second.answer;
    auto answer = focusedElement(pid, boundOf(handle));
    if (answer.error == AXError::success && keepForThisTask())
        remembered[pid.value_or(0)] = { now(), focusChanges, answer };
    return answer;
}

// The focused element, with the reading of the object, which the caller asks for next.
AXAttributeRead AtspiAccessibility::focusedElement(std::optional<std::int32_t> pid, double bound)
{
    struct Found {
        FocusLookup lookup;
        ObjectReading reading;
    };
    auto worker = worker_;
    auto lookup = worker_->run<std::shared_ptr<Found>>(bound, [worker, pid, bound] {
        auto found = std::make_shared<Found>();
        found->lookup = focusedObject(*worker, pid, Deadline::after(bound));
        AtspiAccessible* object = found->lookup.object.get();
        if (object && !found->lookup.terminal && !worker->silence().silent(busOf(object)))
            found->reading = readObject(*worker, object, found->lookup.role, std::move(found->lookup.states));
        found->lookup.states.reset();
        return found;
    });
    if (!lookup) {
        qCDebug(logAtspi) << "AT-SPI: the focused element was not found within" << bound << "s";
        return { AXError::cannotComplete, {} };
    }
    FocusLookup& focus = (*lookup)->lookup;
    std::optional<std::uint32_t> active = windows_ ? windows_->activeWindow() : std::nullopt;
    if (focus.offTheBus) {
        // An application without accessibility: its active window stands in for the field.
        if (!active || windows_->frontmostPid() != pid)
            return { AXError::noValue, {} };
        qCDebug(logAtspi) << "AT-SPI: process" << *pid << "is not on the bus; its active window stands in";
        return { AXError::success, AXUIElement(std::make_shared<AtspiHandle>(*pid, *active)) };
    }
    if (!focus.object)
        return { AXError::noValue, {} };
    auto kind = focus.terminal ? AtspiHandle::Kind::standIn : AtspiHandle::Kind::object;
    auto found = std::make_shared<AtspiHandle>(kind, focus.object.release(), focus.pid, worker_);
    if (focus.terminal && active && windows_->frontmostPid() == focus.pid)
        found->window = active.value_or(0);
    if (!focus.terminal)
        remember(found->key(), std::move((*lookup)->reading));
    return { AXError::success, AXUIElement(std::move(found)) };
}

AXSettableAnswer AtspiAccessibility::isAttributeSettable(const AXUIElement& element, const std::string& attribute)
{
    const AtspiHandle* handle = handleOf(element);
    if (!handle)
        return { AXError::illegalArgument, false };
    if (!isProcessTrusted())
        return { AXError::apiDisabled, false };
    if (handle->kind == AtspiHandle::Kind::standIn)
        return { AXError::success, attribute == "AXSelectedText" };
    if (handle->kind != AtspiHandle::Kind::object)
        return { attribute == "AXFocusedUIElement" ? AXError::success : AXError::attributeUnsupported, false };
    const ObjectReading& reading = readingOf(element);
    if (reading.text.error == AXError::cannotComplete)
        return { AXError::cannotComplete, false };
    return factSettable(reading.facts, attribute);
}

AXError AtspiAccessibility::setAttributeValue(
    const AXUIElement& element, const std::string& attribute, const AXAttributeValue& value)
{
    const AtspiHandle* handle = handleOf(element);
    if (!handle)
        return AXError::illegalArgument;
    if (!isProcessTrusted())
        return AXError::apiDisabled;
    // No per-process switch exists on Linux.
    if (handle->kind == AtspiHandle::Kind::application || handle->kind == AtspiHandle::Kind::systemWide)
        return AXError::attributeUnsupported;
    if (attribute == "AXSelectedText" && !std::holds_alternative<std::string>(value))
        return AXError::illegalArgument;
    if (attribute == "AXSelectedTextRange" && !std::holds_alternative<AXRange>(value))
        return AXError::illegalArgument;
    if (attribute != "AXSelectedText" && attribute != "AXSelectedTextRange")
        return AXError::attributeUnsupported;
    snapshots_->forget();
    if (handle->kind == AtspiHandle::Kind::standIn)
        return attribute == "AXSelectedText" ? typeInto(element, std::get<std::string>(value))
                                             : AXError::attributeUnsupported;
    if (worker_->silence().silent(handle->busName))
        return AXError::cannotComplete;
    auto worker = worker_;
    auto answer = worker_->run<AXError>(boundOf(handle), [worker, element, handle, attribute, value] {
        if (attribute == "AXSelectedText")
            return writeSelectedText(*worker, handle->accessible, std::get<std::string>(value));
        // A key grab (our own hot key held) takes the focus from the field for a moment: a selection
        // moved then could not be checked or put back before the focus returns.
        GRef<AtspiAccessible> focused = worker->focus().current(handle->pid);
        if (focused && !same(focused.get(), handle->accessible))
            return AXError::cannotComplete;
        if (!focused && !hasState(handle->accessible, ATSPI_STATE_FOCUSED))
            return AXError::cannotComplete;
        return writeSelectedRange(*worker, handle->accessible, std::get<AXRange>(value));
    });
    if (!answer)
        worker_->noteSilent(handle->busName, attribute.c_str());
    return answer.value_or(AXError::cannotComplete);
}

AXError AtspiAccessibility::typeInto(const AXUIElement& element, const std::string& text)
{
    const AtspiHandle* standIn = handleOf(element);
    if (!Installed<KeyboardEvents>::available())
        return AXError::cannotComplete;
    // The text as the key-event path prepares it, one character a key.
    std::vector<std::u16string> characters;
    for (char32_t scalar : typeableText(decodeUtf8(text)))
        characters.push_back(utf16Of(std::u32string_view(&scalar, 1)));
    auto mayType = [&] {
        if (Installed<SecureInput>::available() && secureInput().isSecureEventInputEnabled())
            return false;
        return !windows_ || !standIn->window || windows_->activeWindow() == standIn->window;
    };
    std::size_t typed = keyboardEvents().type(characters, mayType);
    if (typed == characters.size())
        return AXError::success;
    qCDebug(logAtspi) << "stand-in: typing stopped after" << typed << "of" << characters.size()
                      << "characters (window no longer active, secure input, or a key refused)";
    return AXError::cannotComplete;
}

AXPidAnswer AtspiAccessibility::pid(const AXUIElement& element)
{
    const AtspiHandle* handle = handleOf(element);
    if (!handle || handle->kind == AtspiHandle::Kind::systemWide)
        return { AXError::illegalArgument, 0 };
    return { AXError::success, handle->pid };
}

bool AtspiAccessibility::focusedFieldIsPassword() const { return worker_->available() && worker_->passwordFocused(); }

} // namespace veskaro::platform::linux_impl
