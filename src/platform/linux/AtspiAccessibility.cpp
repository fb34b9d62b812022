#include "platform/linux/AtspiAccessibility.h"

#include "platform/linux/CHandle.h"
#include "platform/linux/XcbUtil.h"

#include <atspi/atspi.h>
#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <thread>
#include <unistd.h>

namespace veskaro::platform::linux_impl {

namespace {

using Clock = std::chrono::steady_clock;

template <class T> using GRef = CHandle<T, g_object_unref>;
template <class T> using GMemory = CHandle<T, g_free>;
using GErrorPtr = CHandle<GError, g_error_free>;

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

// Code points of UTF-8 text; invalid sequences become U+FFFD.
std::u32string decodeUtf8(const std::string& text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char lead = text[i];
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
        char32_t scalar = extra == 0 ? lead : extra == 1 ? lead & 0x1f : extra == 2 ? lead & 0x0f : lead & 0x07;
        bool valid = extra >= 0 && i + std::size_t(extra) < text.size() + (extra == 0 ? 1 : 0);
        for (int k = 1; valid && k <= extra; ++k) {
            unsigned char next = text[i + std::size_t(k)];
            valid = (next & 0xc0) == 0x80;
            scalar = (scalar << 6) | (next & 0x3f);
        }
        if (valid && (scalar > 0x10ffff || (scalar >= 0xd800 && scalar <= 0xdfff)))
            valid = false;
        out.push_back(valid ? scalar : 0xfffd);
        i += valid ? std::size_t(extra) + 1 : 1;
    }
    return out;
}

std::string encodeUtf8(std::u32string_view scalars)
{
    std::string out;
    for (char32_t c : scalars) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xc0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3f)));
        } else if (c < 0x10000) {
            out.push_back(char(0xe0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(char(0x80 | (c & 0x3f)));
        } else {
            out.push_back(char(0xf0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3f)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(char(0x80 | (c & 0x3f)));
        }
    }
    return out;
}

// UTF-16 units before the character offset (clamped to the text).
std::int64_t unitsBefore(const std::u32string& text, std::int64_t characters)
{
    std::int64_t units = 0;
    for (std::int64_t i = 0; i < characters && i < std::int64_t(text.size()); ++i)
        units += text[std::size_t(i)] >= 0x10000 ? 2 : 1;
    return units;
}

// The character offset at a UTF-16 offset; nothing when it is out of range or splits a pair.
std::optional<std::int64_t> charactersBefore(const std::u32string& text, std::int64_t units)
{
    if (units < 0)
        return std::nullopt;
    std::int64_t at = 0;
    std::int64_t characters = 0;
    while (at < units && characters < std::int64_t(text.size()))
        at += text[std::size_t(characters++)] >= 0x10000 ? 2 : 1;
    if (at != units)
        return std::nullopt;
    return characters;
}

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
    // False when there was no accessibility bus to connect to at start.
    bool available() const { return available_; }

    void post(std::function<void()> task)
    {
        auto* heap = new std::function<void()>(std::move(task));
        g_main_context_invoke_full(
            context_, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }

    // Runs the work on the worker and waits at most `seconds` for its answer.
    template <class R> std::optional<R> run(double seconds, std::function<R()> work)
    {
        if (isCurrent())
            return work();
        auto promise = std::make_shared<std::promise<R>>();
        auto future = promise->get_future();
        post([promise, work = std::move(work)] { promise->set_value(work()); });
        auto bound = std::chrono::duration<double>(seconds);
        if (future.wait_for(bound) != std::future_status::ready)
            return std::nullopt;
        return future.get();
    }

    AtspiAccessible* desktop() const { return desktop_; }
    AtspiAccessible* lastFocused() const { return lastFocused_.get(); }

private:
    AtspiWorker()
        : context_(g_main_context_new())
    {
        std::promise<void> ready;
        auto started = ready.get_future();
        std::thread([this, &ready] {
            threadId_ = std::this_thread::get_id();
            g_main_context_push_thread_default(context_);
            // Without an accessibility bus libatspi has nothing to talk to and must not be used.
            int status = atspi_init();
            available_ = (status == 0 || status == 1) && atspi_get_a11y_bus();
            if (!available_) {
                ready.set_value();
                g_main_loop_run(g_main_loop_new(context_, false));
                return;
            }
            atspi_set_main_context(context_);
            atspi_set_timeout(AtspiAccessibility::busTimeoutMs, AtspiAccessibility::busTimeoutMs * 10);
            // libatspi caches states and children and keeps them up to date only from the events we
            // listen to; reads that depend on states clear the cache of the object they start from.
            desktop_ = atspi_get_desktop(0);
            AtspiEventListener* listener = atspi_event_listener_new(
                [](AtspiEvent* event, void* data) {
                    auto* self = static_cast<AtspiWorker*>(data);
                    if (event->detail1 == 1 && event->source)
                        self->lastFocused_.reset(ATSPI_ACCESSIBLE(g_object_ref(event->source)));
                    g_boxed_free(ATSPI_TYPE_EVENT, event);
                },
                this, nullptr);
            atspi_event_listener_register(listener, "object:state-changed:focused", nullptr);
            GMainLoop* loop = g_main_loop_new(context_, false);
            ready.set_value();
            g_main_loop_run(loop);
        }).detach();
        started.wait();
    }

    GMainContext* context_;
    std::thread::id threadId_;
    bool available_ = false;
    AtspiAccessible* desktop_ = nullptr;
    GRef<AtspiAccessible> lastFocused_;
};

namespace {

// What an AXUIElement of ours holds. The accessible itself is touched on the worker only.
class AtspiHandle final : public AXElementHandle {
public:
    enum class Kind { application, systemWide, object };

    AtspiHandle(Kind kind, std::int32_t pid)
        : kind(kind)
        , pid(pid)
    {
    }
    AtspiHandle(AtspiAccessible* accessible, std::int32_t pid, std::shared_ptr<AtspiWorker> worker)
        : kind(Kind::object)
        , pid(pid)
        , accessible(accessible)
        , worker_(std::move(worker))
    {
        auto* object = ATSPI_OBJECT(accessible);
        busName = object->app && object->app->bus_name ? object->app->bus_name : "";
        path = object->path ? object->path : "";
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
        if (kind == Kind::object)
            return busName == that->busName && path == that->path;
        return kind == Kind::systemWide || pid == that->pid;
    }

    const Kind kind;
    const std::int32_t pid;
    AtspiAccessible* const accessible = nullptr;
    std::string busName;
    std::string path;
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

// --- Everything below runs on the worker. ---

std::int32_t ownPid() { return std::int32_t(::getpid()); }

std::optional<std::int32_t> pidOf(AtspiAccessible* accessible)
{
    // A unique bus name belongs to one connection, so to one process, for good.
    static std::map<std::string, std::int32_t> known;
    AtspiApplication* application = ATSPI_OBJECT(accessible)->app;
    std::string bus = application && application->bus_name ? application->bus_name : "";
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

bool hasState(AtspiAccessible* accessible, AtspiStateType state)
{
    GRef<AtspiStateSet> states(atspi_accessible_get_state_set(accessible));
    return states && atspi_state_set_contains(states.get(), state);
}

struct Deadline {
    Clock::time_point end;
    bool passed() const { return Clock::now() > end; }
};

// Depth-first search for an object with the FOCUSED state; `budget` bounds the objects visited.
GRef<AtspiAccessible> findFocused(AtspiAccessible* node, int& budget, const Deadline& deadline)
{
    if (--budget < 0 || deadline.passed())
        return nullptr;
    GRef<AtspiStateSet> states(atspi_accessible_get_state_set(node));
    if (!states)
        return nullptr;
    if (atspi_state_set_contains(states.get(), ATSPI_STATE_FOCUSED))
        return GRef<AtspiAccessible>(ATSPI_ACCESSIBLE(g_object_ref(node)));
    // Lists and tables that manage their descendants can hold thousands of them.
    if (atspi_state_set_contains(states.get(), ATSPI_STATE_MANAGES_DESCENDANTS))
        return nullptr;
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

// The applications on the bus, without our own.
std::vector<GRef<AtspiAccessible>> applications(AtspiAccessible* desktop)
{
    std::vector<GRef<AtspiAccessible>> result;
    if (!desktop)
        return result;
    ErrorSlot error;
    int count = atspi_accessible_get_child_count(desktop, error.out());
    for (int i = 0; i < count; ++i) {
        ErrorSlot childError;
        GRef<AtspiAccessible> application(atspi_accessible_get_child_at_index(desktop, i, childError.out()));
        if (application && pidOf(application.get()) != ownPid())
            result.push_back(std::move(application));
    }
    return result;
}

// The focused object of one application (pid) or of whichever application has an active window.
GRef<AtspiAccessible> focusedObject(AtspiWorker& worker, std::optional<std::int32_t> pid, const Deadline& deadline)
{
    if (AtspiAccessible* last = worker.lastFocused()) {
        atspi_accessible_clear_cache(last);
        auto owner = pidOf(last);
        if (owner && *owner != ownPid() && (!pid || owner == pid) && hasState(last, ATSPI_STATE_FOCUSED))
            return GRef<AtspiAccessible>(ATSPI_ACCESSIBLE(g_object_ref(last)));
    }
    for (auto& application : applications(worker.desktop())) {
        if (pid && pidOf(application.get()) != pid)
            continue;
        ErrorSlot error;
        int count = atspi_accessible_get_child_count(application.get(), error.out());
        // The active window first; without one, an application of the given pid is searched whole.
        std::vector<GRef<AtspiAccessible>> windows;
        for (int i = 0; i < count; ++i) {
            ErrorSlot childError;
            GRef<AtspiAccessible> window(atspi_accessible_get_child_at_index(application.get(), i, childError.out()));
            if (window && hasState(window.get(), ATSPI_STATE_ACTIVE))
                windows.insert(windows.begin(), std::move(window));
            else if (window && pid)
                windows.push_back(std::move(window));
        }
        for (auto& window : windows) {
            atspi_accessible_clear_cache(window.get());
            int budget = 3000;
            if (auto found = findFocused(window.get(), budget, deadline))
                return found;
        }
    }
    return nullptr;
}

std::string axRole(AtspiAccessible* accessible)
{
    ErrorSlot error;
    AtspiRole role = atspi_accessible_get_role(accessible, error.out());
    if (error.failed())
        return {};
    switch (role) {
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_PASSWORD_TEXT:
    case ATSPI_ROLE_SPIN_BUTTON:
        return "AXTextField";
    case ATSPI_ROLE_TEXT:
        return hasState(accessible, ATSPI_STATE_MULTI_LINE) ? "AXTextArea" : "AXTextField";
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

bool isPassword(AtspiAccessible* accessible)
{
    ErrorSlot error;
    return atspi_accessible_get_role(accessible, error.out()) == ATSPI_ROLE_PASSWORD_TEXT && !error.failed();
}

// Qt's bridge counts offsets and lengths in UTF-16 units; the ATK-based toolkits (GTK, browsers) count
// offsets in characters and InsertText lengths in bytes.
bool countsUtf16(AtspiAccessible* accessible)
{
    // The application's root answers for its toolkit; libatspi keeps the name once it has it.
    AtspiApplication* application = ATSPI_OBJECT(accessible)->app;
    if (!application || !application->root)
        return false;
    return take(atspi_accessible_get_toolkit_name(application->root, nullptr)) == "Qt";
}

// The text of an object with its selection (or caret), in characters.
struct TextState {
    std::u32string text;
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool hasCaret = false;
    bool utf16 = false; // the toolkit's offsets are UTF-16 units

    // A character offset as the toolkit counts it.
    gint toolkitOffset(std::int64_t characters) const
    {
        return gint(utf16 ? unitsBefore(text, characters) : characters);
    }
    std::int64_t characterOffset(std::int64_t toolkit) const
    {
        if (!utf16)
            return toolkit;
        // An offset inside a surrogate pair counts as the pair's start.
        std::int64_t characters = 0;
        for (std::int64_t units = 0; characters < std::int64_t(text.size()); ++characters) {
            units += text[std::size_t(characters)] >= 0x10000 ? 2 : 1;
            if (units > toolkit)
                break;
        }
        return characters;
    }
};

std::optional<TextState> textState(AtspiAccessible* accessible, AtspiText* text)
{
    ErrorSlot error;
    TextState state;
    state.text = decodeUtf8(take(atspi_text_get_text(text, 0, -1, error.out())));
    if (error.failed())
        return std::nullopt;
    state.utf16 = countsUtf16(accessible);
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

AXAttributeRead readObject(const AtspiHandle& handle, const std::string& attribute)
{
    AtspiAccessible* accessible = handle.accessible;
    // Roles and interfaces stay; states change, and text is never cached.
    if (attribute == "AXRole" || attribute == "AXEnabled" || attribute == "AXEditableAncestor")
        atspi_accessible_clear_cache(accessible);
    auto ok = [](AXAttributeValue value) { return AXAttributeRead { AXError::success, std::move(value) }; };
    if (attribute == "AXRole") {
        std::string role = axRole(accessible);
        return role.empty() ? AXAttributeRead { AXError::invalidUIElement, {} } : ok(role);
    }
    if (attribute == "AXSubrole")
        return isPassword(accessible) ? ok(std::string("AXSecureTextField")) : AXAttributeRead { AXError::noValue, {} };
    if (attribute == "AXContainsProtectedContent")
        return ok(isPassword(accessible));
    if (attribute == "AXEnabled") {
        GRef<AtspiStateSet> states(atspi_accessible_get_state_set(accessible));
        if (!states)
            return { AXError::cannotComplete, {} };
        return ok(bool(atspi_state_set_contains(states.get(), ATSPI_STATE_ENABLED)
            || atspi_state_set_contains(states.get(), ATSPI_STATE_SENSITIVE)));
    }
    if (attribute == "AXEditableAncestor") {
        if (!hasState(accessible, ATSPI_STATE_EDITABLE))
            return { AXError::noValue, {} };
        GRef<AtspiAccessible> top(ATSPI_ACCESSIBLE(g_object_ref(accessible)));
        for (int depth = 0; depth < 64; ++depth) {
            ErrorSlot error;
            GRef<AtspiAccessible> parent(atspi_accessible_get_parent(top.get(), error.out()));
            if (!parent || !hasState(parent.get(), ATSPI_STATE_EDITABLE))
                break;
            top = std::move(parent);
        }
        auto pid = pidOf(top.get()).value_or(handle.pid);
        return ok(AXUIElement(std::make_shared<AtspiHandle>(top.release(), pid, AtspiWorker::shared())));
    }
    if (attribute != "AXValue" && attribute != "AXSelectedText" && attribute != "AXSelectedTextRange")
        return { AXError::attributeUnsupported, {} };
    GRef<AtspiText> text(atspi_accessible_get_text_iface(accessible));
    if (!text)
        return { AXError::attributeUnsupported, {} };
    auto state = textState(accessible, text.get());
    if (!state)
        return { AXError::cannotComplete, {} };
    if (attribute == "AXValue")
        return ok(encodeUtf8(state->text));
    if (!state->hasCaret)
        return { AXError::noValue, {} };
    if (attribute == "AXSelectedText") {
        auto length = std::size_t(std::min<std::int64_t>(state->end, std::int64_t(state->text.size())));
        auto start = std::min(std::size_t(state->start), length);
        return ok(encodeUtf8(std::u32string_view(state->text).substr(start, length - start)));
    }
    std::int64_t location = unitsBefore(state->text, state->start);
    return ok(AXRange { location, unitsBefore(state->text, state->end) - location });
}

AXError writeSelectedText(AtspiAccessible* accessible, const std::string& inserted)
{
    GRef<AtspiText> text(atspi_accessible_get_text_iface(accessible));
    GRef<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(accessible));
    if (!text || !editable || !hasState(accessible, ATSPI_STATE_EDITABLE))
        return AXError::attributeUnsupported;
    auto state = textState(accessible, text.get());
    if (!state || !state->hasCaret)
        return AXError::cannotComplete;
    gint start = state->toolkitOffset(state->start);
    if (state->end > state->start) {
        ErrorSlot error;
        if (!atspi_editable_text_delete_text(editable.get(), start, state->toolkitOffset(state->end), error.out())
            || error.failed())
            return AXError::cannotComplete;
    }
    std::u32string scalars = decodeUtf8(inserted);
    std::int64_t insertedUnits = unitsBefore(scalars, std::int64_t(scalars.size()));
    if (!inserted.empty()) {
        ErrorSlot error;
        gint length = gint(state->utf16 ? insertedUnits : std::int64_t(inserted.size()));
        if (!atspi_editable_text_insert_text(editable.get(), start, inserted.c_str(), length, error.out())
            || error.failed())
            return AXError::cannotComplete;
    }
    ErrorSlot error;
    auto caret = gint(start + (state->utf16 ? insertedUnits : std::int64_t(scalars.size())));
    atspi_text_set_caret_offset(text.get(), caret, error.out());
    return error.failed() ? AXError::cannotComplete : AXError::success;
}

AXError writeSelectedRange(AtspiAccessible* accessible, const AXRange& range)
{
    GRef<AtspiText> text(atspi_accessible_get_text_iface(accessible));
    if (!text)
        return AXError::attributeUnsupported;
    auto state = textState(accessible, text.get());
    if (!state)
        return AXError::cannotComplete;
    auto first = charactersBefore(state->text, range.location);
    auto last = charactersBefore(state->text, range.location + range.length);
    if (!first || !last || range.length < 0)
        return AXError::illegalArgument;
    auto start = state->toolkitOffset(*first);
    auto end = state->toolkitOffset(*last);
    ErrorSlot error;
    if (start == end) {
        // Moving the caret ends a selection in the toolkits we know; make sure of it.
        ErrorSlot countError;
        if (atspi_text_get_n_selections(text.get(), countError.out()) > 0)
            atspi_text_remove_selection(text.get(), 0, nullptr);
        atspi_text_set_caret_offset(text.get(), start, error.out());
    } else {
        ErrorSlot countError;
        if (atspi_text_get_n_selections(text.get(), countError.out()) > 0)
            atspi_text_set_selection(text.get(), 0, start, end, error.out());
        else
            atspi_text_add_selection(text.get(), start, end, error.out());
    }
    return error.failed() ? AXError::cannotComplete : AXError::success;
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

double now() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

} // namespace

AtspiAccessibility::AtspiAccessibility()
    : worker_(AtspiWorker::shared())
{
    XcbConnection connection;
    serverOffersInput_ = connection.ok() && hasExtension(connection.get(), "XInputExtension")
        && hasExtension(connection.get(), "XTEST");
    trust_->busEnabled = worker_->run<bool>(busTimeoutMs / 1000.0 * 2, busIsEnabled).value_or(false);
    trust_->checkedAt = now();
}

AtspiAccessibility::~AtspiAccessibility() = default;

bool AtspiAccessibility::isProcessTrusted()
{
    if (!worker_->available())
        return false;
    if (now() - trust_->checkedAt > trustRefreshInterval)
        refreshTrust();
    return serverOffersInput_ && trust_->busEnabled;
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

AXAttributeRead AtspiAccessibility::copyAttributeValue(const AXUIElement& element, const std::string& attribute)
{
    const AtspiHandle* handle = handleOf(element);
    if (!handle)
        return { AXError::illegalArgument, {} };
    if (!isProcessTrusted())
        return { AXError::apiDisabled, {} };
    if (handle->pid == std::int32_t(::getpid()))
        return { AXError::cannotComplete, {} };
    double bound = boundOf(handle);
    auto worker = worker_;
    auto answer = worker_->run<AXAttributeRead>(bound, [worker, element, handle, attribute, bound] {
        if (handle->kind == AtspiHandle::Kind::object)
            return readObject(*handle, attribute);
        if (attribute == "AXRole")
            return AXAttributeRead { AXError::success,
                std::string(handle->kind == AtspiHandle::Kind::application ? "AXApplication" : "AXSystemWide") };
        if (attribute != "AXFocusedUIElement")
            return AXAttributeRead { AXError::attributeUnsupported, {} };
        std::optional<std::int32_t> pid;
        if (handle->kind == AtspiHandle::Kind::application)
            pid = handle->pid;
        Deadline deadline { Clock::now()
            + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bound)) };
        auto focused = focusedObject(*worker, pid, deadline);
        if (!focused)
            return AXAttributeRead { AXError::noValue, {} };
        auto owner = pidOf(focused.get());
        if (!owner)
            return AXAttributeRead { AXError::cannotComplete, {} };
        return AXAttributeRead { AXError::success,
            AXUIElement(std::make_shared<AtspiHandle>(focused.release(), *owner, worker)) };
    });
    return answer.value_or(AXAttributeRead { AXError::cannotComplete, {} });
}

AXSettableAnswer AtspiAccessibility::isAttributeSettable(const AXUIElement& element, const std::string& attribute)
{
    const AtspiHandle* handle = handleOf(element);
    if (!handle)
        return { AXError::illegalArgument, false };
    if (!isProcessTrusted())
        return { AXError::apiDisabled, false };
    if (handle->kind != AtspiHandle::Kind::object)
        return { attribute == "AXFocusedUIElement" ? AXError::success : AXError::attributeUnsupported, false };
    auto answer = worker_->run<AXSettableAnswer>(boundOf(handle), [element, handle, attribute] {
        AtspiAccessible* accessible = handle->accessible;
        atspi_accessible_clear_cache(accessible);
        GRef<AtspiText> text(atspi_accessible_get_text_iface(accessible));
        if (attribute == "AXSelectedText") {
            GRef<AtspiEditableText> editable(atspi_accessible_get_editable_text_iface(accessible));
            return AXSettableAnswer { AXError::success,
                text && editable && hasState(accessible, ATSPI_STATE_EDITABLE) };
        }
        if (attribute == "AXSelectedTextRange")
            return AXSettableAnswer { AXError::success,
                text
                    && (hasState(accessible, ATSPI_STATE_EDITABLE)
                        || hasState(accessible, ATSPI_STATE_SELECTABLE_TEXT)) };
        if (attribute == "AXValue" || attribute == "AXRole" || attribute == "AXEnabled")
            return AXSettableAnswer { AXError::success, false };
        return AXSettableAnswer { AXError::attributeUnsupported, false };
    });
    return answer.value_or(AXSettableAnswer { AXError::cannotComplete, false });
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
    if (handle->kind != AtspiHandle::Kind::object)
        return AXError::attributeUnsupported;
    if (attribute == "AXSelectedText" && !std::holds_alternative<std::string>(value))
        return AXError::illegalArgument;
    if (attribute == "AXSelectedTextRange" && !std::holds_alternative<AXRange>(value))
        return AXError::illegalArgument;
    if (attribute != "AXSelectedText" && attribute != "AXSelectedTextRange")
        return AXError::attributeUnsupported;
    auto answer = worker_->run<AXError>(boundOf(handle), [element, handle, attribute, value] {
        atspi_accessible_clear_cache(handle->accessible);
        if (attribute == "AXSelectedText")
            return writeSelectedText(handle->accessible, std::get<std::string>(value));
        return writeSelectedRange(handle->accessible, std::get<AXRange>(value));
    });
    return answer.value_or(AXError::cannotComplete);
}

AXPidAnswer AtspiAccessibility::pid(const AXUIElement& element)
{
    const AtspiHandle* handle = handleOf(element);
    if (!handle || handle->kind == AtspiHandle::Kind::systemWide)
        return { AXError::illegalArgument, 0 };
    return { AXError::success, handle->pid };
}

std::optional<bool> AtspiAccessibility::focusedFieldIsProtected(double timeout)
{
    // Without the bus no application shows anyone a field, and nothing is typed (no trust).
    if (!worker_->available())
        return false;
    auto worker = worker_;
    return worker_->run<bool>(timeout, [worker, timeout] {
        Deadline deadline { Clock::now()
            + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout)) };
        auto focused = focusedObject(*worker, std::nullopt, deadline);
        return focused && isPassword(focused.get());
    });
}

} // namespace veskaro::platform::linux_impl
