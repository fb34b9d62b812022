#include "platform/linux/XTestKeyboardEvents.h"

#include "platform/linux/Logging.h"
#include "platform/linux/SyntheticKeyLog.h"

#include <xcb/xtest.h>
// xkb.h names a member `explicit`.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace veskaro::platform::linux_impl {

namespace {

constexpr std::uint32_t keysymControlL = 0xffe3;
constexpr std::uint32_t keysymV = 0x0076;
constexpr std::uint32_t keysymNumLock = 0xff7f;
// How often a ping's answer is looked for while the main thread goes on.
constexpr double pongPollInterval = 0.005;
// Characters created and never posted are forgotten beyond this many.
constexpr std::size_t createdLimit = 4096;

bool isPasteKey(const KeyboardEvent& event)
{
    return event.virtualKey == vKeyCode && event.flags == commandFlag && event.unicodeString.empty();
}

bool isUnicodeKey(const KeyboardEvent& event)
{
    return event.virtualKey == spaceKeyCode && event.flags == 0 && !event.unicodeString.empty()
        && event.unicodeString.size() <= maximumUnicodeStringLength;
}

// The scalars of a UTF-16 string; nothing when it holds an unpaired surrogate.
std::optional<std::vector<char32_t>> scalarsOf(const std::u16string& text)
{
    std::vector<char32_t> scalars;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < text.size() && text[i + 1] >= 0xdc00 && text[i + 1] <= 0xdfff) {
            scalars.push_back(0x10000 + ((unit - 0xd800) << 10) + (text[i + 1] - 0xdc00));
            ++i;
        } else if (unit >= 0xd800 && unit <= 0xdfff) {
            return std::nullopt;
        } else {
            scalars.push_back(unit);
        }
    }
    return scalars;
}

void appendUtf16(std::u16string& out, char32_t scalar)
{
    if (scalar >= 0x10000) {
        scalar -= 0x10000;
        out.push_back(char16_t(0xd800 + (scalar >> 10)));
        out.push_back(char16_t(0xdc00 + (scalar & 0x3ff)));
    } else {
        out.push_back(char16_t(scalar));
    }
}

// Whether none of the processes has anything left to do: each sleeps, waiting for input (one that
// has ended has nothing left either).
bool allAsleep(const std::vector<int>& pids)
{
    for (int pid : pids) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // The state follows the command name, which may hold anything but ends at the last ')'.
        auto close = line.rfind(')');
        if (close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'S')
            return false;
    }
    return true;
}

XcbPtr<xcb_get_property_reply_t> property(
    xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom, xcb_atom_t type, std::uint32_t length)
{
    return XcbPtr<xcb_get_property_reply_t>(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom, type, 0, length), nullptr));
}

} // namespace

std::vector<std::uint32_t> nextKeysymBatch(
    const std::vector<std::vector<std::uint32_t>>& characters, std::size_t capacity)
{
    std::vector<std::uint32_t> batch;
    for (const auto& character : characters) {
        std::vector<std::uint32_t> added;
        for (std::uint32_t keysym : character)
            if (std::find(batch.begin(), batch.end(), keysym) == batch.end()
                && std::find(added.begin(), added.end(), keysym) == added.end())
                added.push_back(keysym);
        if (batch.size() + added.size() > capacity)
            break;
        batch.insert(batch.end(), added.begin(), added.end());
    }
    return batch;
}

XTestKeyboardEvents::XTestKeyboardEvents()
{
    xcb_connection_t* c = connection_.get();
    if (!connection_.ok() || !hasExtension(c, "XTEST"))
        return;
    const xcb_setup_t* setup = xcb_get_setup(c);
    minKeycode_ = setup->min_keycode;
    std::uint8_t count = std::uint8_t(setup->max_keycode - setup->min_keycode + 1);
    XcbPtr<xcb_get_keyboard_mapping_reply_t> mapping(
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, minKeycode_, count), nullptr));
    if (!mapping || mapping->keysyms_per_keycode == 0)
        return;
    keysymsPerKeycode_ = mapping->keysyms_per_keycode;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    mapping_.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(mapping.get()));
    readNumLockMask();

    ucred peer {};
    socklen_t peerSize = sizeof peer;
    if (::getsockopt(xcb_get_file_descriptor(c), SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) == 0 && peer.pid > 0)
        serverPid_ = int(peer.pid);

    spares_ = std::make_unique<SpareKeycodes>(c, connection_.root());
    controlKeycode_ = findKeycode(keysymControlL).value_or(0);
    vKeycode_ = findKeycode(keysymV).value_or(0);
    syntheticKeyLog().setTemporaryKeycodes({ spares_->keycodes().begin(), spares_->keycodes().end() });
    trackKeyboardState();
    protocolsAtom_ = internAtom(c, "WM_PROTOCOLS");
    pingAtom_ = internAtom(c, "_NET_WM_PING");
    activeWindowAtom_ = internAtom(c, "_NET_ACTIVE_WINDOW");
    wmPidAtom_ = internAtom(c, "_NET_WM_PID");
    available_ = controlKeycode_ != 0;
}

XTestKeyboardEvents::~XTestKeyboardEvents()
{
    cancelRestore();
    if (available_) {
        releasePressed();
        restoreBindings();
    }
}

// The keycode whose first keysym (no modifier, first group) is `keysym`.
std::optional<std::uint8_t> XTestKeyboardEvents::findKeycode(std::uint32_t keysym) const
{
    for (std::size_t at = 0; at < mapping_.size(); at += keysymsPerKeycode_)
        if (mapping_[at] == keysym)
            return std::uint8_t(minKeycode_ + at / keysymsPerKeycode_);
    return std::nullopt;
}

std::optional<XTestKeyboardEvents::Keysyms> XTestKeyboardEvents::keysymsFor(const std::u16string& text) const
{
    auto scalars = scalarsOf(text);
    if (!scalars || !spares_ || scalars->size() > spares_->keycodes().size())
        return std::nullopt;
    Keysyms keysyms;
    for (char32_t scalar : *scalars) {
        std::uint32_t keysym = xkb_utf32_to_keysym(scalar);
        if (keysym == XKB_KEY_NoSymbol)
            return std::nullopt;
        keysyms.push_back(keysym);
    }
    return keysyms;
}

std::optional<KeyboardEvent> XTestKeyboardEvents::create(const KeyboardEvent& request)
{
    if (!available_ || request.autorepeat != 0)
        return std::nullopt;
    if (isPasteKey(request))
        return request;
    if (!isUnicodeKey(request))
        return std::nullopt;
    auto keysyms = keysymsFor(request.unicodeString);
    if (!keysyms)
        return std::nullopt;
    KeyboardEvent event = request;
    event.unicodeString.clear();
    // What the target will see is what the keysym stands for, which is not always the scalar.
    for (std::uint32_t keysym : *keysyms)
        appendUtf16(event.unicodeString, xkb_keysym_to_utf32(keysym));
    if (request.keyDown && event.unicodeString == request.unicodeString) {
        created_.push_back(request.unicodeString);
        if (created_.size() > createdLimit)
            created_.pop_front();
    }
    return event;
}

bool XTestKeyboardEvents::post(const KeyboardEvent& event)
{
    if (!available_)
        return false;
    handleEvents();
    // The engine waits for each character to show in the field, not for the server; the paste key's
    // Control waits, so that its release is in the state before the next key asks for it.
    if (!event.keyDown)
        return releasePressed(std::find(pressed_.begin(), pressed_.end(), controlKeycode_) != pressed_.end());
    auto state = keyboardState();
    if (!pressed_.empty() || !state)
        return false;

    if (isPasteKey(event)) {
        auto keycode = keycodeFor(keysymV, state->capsLock);
        if (!keycode)
            return false;
        fake(true, controlKeycode_);
        fake(true, *keycode);
        pressed_ = { *keycode, controlKeycode_ };
        return flushAndCheck();
    }
    if (!isUnicodeKey(event))
        return false;
    // The text's characters still to come, from this one on: they are bound together.
    std::vector<std::u16string> upcoming { event.unicodeString };
    if (auto at = std::find(created_.begin(), created_.end(), event.unicodeString); at != created_.end()) {
        upcoming.insert(upcoming.end(), std::next(at), created_.end());
        created_.erase(created_.begin(), std::next(at));
    }
    std::vector<Keysyms> characters;
    for (const auto& text : upcoming)
        if (auto keysyms = keysymsFor(text))
            characters.push_back(*keysyms);
    auto keysyms = keysymsFor(event.unicodeString);
    if (!keysyms || !bindFor(*keysyms, characters, state->capsLock))
        return false;
    inputMethod_.pause();
    return pressCharacter(*keysyms, state->capsLock);
}

std::size_t XTestKeyboardEvents::type(
    const std::vector<std::u16string>& characters, const std::function<bool()>& mayContinue)
{
    if (!available_)
        return 0;
    handleEvents();
    cancelRestore();
    std::vector<Keysyms> text;
    for (const auto& character : characters) {
        auto event = create({ spaceKeyCode, false, 0, 0, character });
        auto keysyms = keysymsFor(character);
        if (!event || event->unicodeString != character || !keysyms)
            return 0;
        text.push_back(*keysyms);
    }
    inputMethod_.pause();
    std::size_t typed = 0;
    for (; typed < text.size(); ++typed) {
        if ((mayContinue && !mayContinue()) || !pressed_.empty())
            break;
        auto state = keyboardState();
        if (!state || !bindFor(text[typed], { text.begin() + std::ptrdiff_t(typed), text.end() }, state->capsLock)
            || !pressCharacter(text[typed], state->capsLock) || !releasePressed())
            break;
    }
    if (typed < text.size())
        qCDebug(logXTest) << "typing stopped after" << typed << "of" << text.size() << "characters";
    restoreOnceCaughtUp();
    return typed;
}

void XTestKeyboardEvents::endText()
{
    created_.clear();
    restoreOnceCaughtUp();
}

// Binds the batch of characters starting with `character` unless it is bound already. A keycode
// that typed one of our keys is rebound only once the target has caught up with that key.
bool XTestKeyboardEvents::bindFor(const Keysyms& character, const std::vector<Keysyms>& upcoming, bool capsLock)
{
    auto bound = [&](const Keysyms& keysyms) {
        return std::all_of(
            keysyms.begin(), keysyms.end(), [&](std::uint32_t keysym) { return spares_->keycodeOf(keysym, capsLock); });
    };
    if (bound(character))
        return true;
    auto batch = nextKeysymBatch(upcoming, spares_->keycodes().size());
    auto mayRebind = [this](const std::vector<std::uint8_t>&) { return waitForCatchUp(); };
    // A spare taken meanwhile by another client leaves fewer: try once more without it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (spares_->bind(batch, capsLock, mayRebind))
            return bound(character);
        batch = nextKeysymBatch(upcoming, spares_->keycodes().size());
    }
    qCDebug(logXTest) << "no spare keycodes could be bound for the text";
    return false;
}

bool XTestKeyboardEvents::pressCharacter(const Keysyms& keysyms, bool capsLock)
{
    std::vector<std::uint8_t> keycodes;
    for (std::uint32_t keysym : keysyms) {
        auto keycode = spares_->keycodeOf(keysym, capsLock);
        if (!keycode)
            return false;
        keycodes.push_back(*keycode);
    }
    cancelRestore();
    for (std::size_t i = 0; i < keycodes.size(); ++i) {
        fake(true, keycodes[i]);
        if (i + 1 < keycodes.size())
            fake(false, keycodes[i]);
    }
    pressed_ = { keycodes.back() };
    postedSinceCaughtUp_ = true;
    scheduleRestore();
    // The key-up follows at once and waits for the server: one round trip covers both.
    return xcb_flush(connection_.get()) > 0 && !xcb_connection_has_error(connection_.get());
}

// A key-up is never refused: a key left down would repeat in the target.
bool XTestKeyboardEvents::releasePressed(bool confirm)
{
    for (std::uint8_t keycode : pressed_)
        fake(false, keycode);
    xcb_connection_t* c = connection_.get();
    bool delivered = pressed_.empty() || (confirm ? flushAndCheck() : xcb_flush(c) > 0 && !xcb_connection_has_error(c));
    pressed_.clear();
    return delivered;
}

// The V key of the layout, or a spare keycode bound to it.
std::optional<std::uint8_t> XTestKeyboardEvents::keycodeFor(std::uint32_t keysym, bool capsLock)
{
    if (keysym == keysymV && vKeycode_)
        return vKeycode_;
    Keysyms wanted { keysym };
    if (!bindFor(wanted, { wanted }, capsLock))
        return std::nullopt;
    return spares_->keycodeOf(keysym, capsLock);
}

// The modifier Num Lock is on: it is a lock, not a held modifier.
void XTestKeyboardEvents::readNumLockMask()
{
    xcb_connection_t* c = connection_.get();
    XcbPtr<xcb_get_modifier_mapping_reply_t> modifiers(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    numLockMask_ = 0;
    if (!modifiers)
        return;
    const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(modifiers.get());
    std::size_t perModifier = modifiers->keycodes_per_modifier;
    for (std::size_t modifier = 0; modifier < 8; ++modifier)
        for (std::size_t i = 0; i < perModifier; ++i) {
            std::uint8_t keycode = keys[modifier * perModifier + i];
            std::size_t at = std::size_t(keycode - minKeycode_) * keysymsPerKeycode_;
            if (keycode >= minKeycode_ && at < mapping_.size() && mapping_[at] == keysymNumLock)
                numLockMask_ = std::uint16_t(1u << modifier);
        }
}

// None while the user holds (or has latched) a modifier other than the locks: our key would be a
// shortcut. Also none when the state cannot be read. Read once and then followed through the
// server's state notices; read at each key when there are none.
std::optional<XTestKeyboardEvents::KeyboardState> XTestKeyboardEvents::keyboardState()
{
    if (!state_) {
        xcb_connection_t* c = connection_.get();
        auto cookie = xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD);
        XcbPtr<xcb_xkb_get_state_reply_t> state(xcb_xkb_get_state_reply(c, cookie, nullptr));
        if (!state)
            return std::nullopt;
        TrackedState read { std::uint8_t(state->baseMods | state->latchedMods), state->mods };
        if (!trackingState_)
            return stateAllowsKeys(read);
        state_ = read;
        stateRead_ = cookie.sequence;
    }
    return stateAllowsKeys(*state_);
}

std::optional<XTestKeyboardEvents::KeyboardState> XTestKeyboardEvents::stateAllowsKeys(TrackedState state) const
{
    const std::uint16_t locks = XCB_MOD_MASK_LOCK | numLockMask_;
    if (state.held & ~locks & 0xff) {
        qCDebug(logXTest) << "a key was refused: the user holds a modifier";
        return std::nullopt;
    }
    return KeyboardState { bool(state.effective & XCB_MOD_MASK_LOCK) };
}

// Asks the server for a notice at every change of the modifiers, so that no key needs a request
// for them. Without the notices the state is read at each key.
void XTestKeyboardEvents::trackKeyboardState()
{
    xcb_connection_t* c = connection_.get();
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(c, &xcb_xkb_id);
    if (!xkb || !xkb->present)
        return;
    XcbPtr<xcb_generic_error_t> error(xcb_request_check(c,
        xcb_xkb_select_events_checked(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_STATE_NOTIFY, 0,
            XCB_XKB_EVENT_TYPE_STATE_NOTIFY, 0, 0, nullptr)));
    xkbFirstEvent_ = xkb->first_event;
    trackingState_ = !error;
}

void XTestKeyboardEvents::fake(bool press, std::uint8_t keycode)
{
    syntheticKeyLog().note(keycode, press);
    xcb_test_fake_input(connection_.get(), press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME,
        XCB_WINDOW_NONE, 0, 0, 0);
}

// A round trip: the server has handled every key before it answers.
bool XTestKeyboardEvents::flushAndCheck()
{
    xcb_connection_t* c = connection_.get();
    XcbPtr<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return reply && !xcb_connection_has_error(c);
}

// Mapping notices reach every client; a changed modifier map changes what counts as a held modifier.
// While a ping is out, its answer comes back to the root window.
void XTestKeyboardEvents::handleEvents()
{
    while (XcbPtr<xcb_generic_event_t> event { xcb_poll_for_event(connection_.get()) })
        handleEvent(*event);
}

void XTestKeyboardEvents::handleEvent(const xcb_generic_event_t& event)
{
    const std::uint8_t type = event.response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        if (reinterpret_cast<const xcb_mapping_notify_event_t&>(event).request == XCB_MAPPING_MODIFIER)
            readNumLockMask();
    } else if (trackingState_ && type == xkbFirstEvent_
        && reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event).xkbType == XCB_XKB_STATE_NOTIFY) {
        // A notice older than the request that read the state says nothing new.
        const auto& notice = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
        if (state_ && std::int32_t(event.full_sequence - stateRead_) >= 0)
            state_ = TrackedState { std::uint8_t(notice.baseMods | notice.latchedMods), notice.mods };
    } else if (type == XCB_CLIENT_MESSAGE && pingOutstanding_) {
        const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
        if (message.window == connection_.root() && message.type == protocolsAtom_
            && message.data.data32[0] == pingAtom_ && message.data.data32[1] == pingToken_)
            pongSeen_ = true;
    }
}

// The active window when it answers pings (WM_PROTOCOLS names _NET_WM_PING) and is not one of ours:
// our own answer would wait for the main thread that is waiting for it.
std::optional<xcb_window_t> XTestKeyboardEvents::activeWindow()
{
    auto active = property(connection_.get(), connection_.root(), activeWindowAtom_, XCB_ATOM_WINDOW, 1);
    if (!active || xcb_get_property_value_length(active.get()) < 4)
        return std::nullopt;
    const xcb_window_t window = *static_cast<const xcb_window_t*>(xcb_get_property_value(active.get()));
    return window == XCB_WINDOW_NONE ? std::nullopt : std::optional(window);
}

std::optional<std::uint32_t> XTestKeyboardEvents::windowPid(xcb_window_t window)
{
    auto pid = property(connection_.get(), window, wmPidAtom_, XCB_ATOM_CARDINAL, 1);
    if (!pid || xcb_get_property_value_length(pid.get()) != 4)
        return std::nullopt;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(pid.get()));
}

std::optional<xcb_window_t> XTestKeyboardEvents::pingTarget()
{
    auto window = activeWindow();
    if (!window)
        return std::nullopt;
    auto protocols = property(connection_.get(), *window, protocolsAtom_, XCB_ATOM_ATOM, 32);
    if (!protocols)
        return std::nullopt;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(protocols.get()));
    const int count = xcb_get_property_value_length(protocols.get()) / 4;
    if (std::find(atoms, atoms + count, pingAtom_) == atoms + count)
        return std::nullopt;
    if (windowPid(*window) == std::uint32_t(::getpid()))
        return std::nullopt;
    return window;
}

// The processes a key of ours passes after the server: the active window's and the input method we
// paused, with the server between them. Empty when one of them is not known, or the window is ours.
std::vector<int> XTestKeyboardEvents::keyRoad()
{
    auto window = activeWindow();
    auto pid = window ? windowPid(*window) : std::nullopt;
    if (!pid || *pid == 0 || *pid == std::uint32_t(::getpid()) || !serverPid_
        || (inputMethod_.paused() && !inputMethod_.pid()))
        return {};
    std::vector<int> road { int(*pid), *serverPid_ };
    if (auto method = inputMethod_.pid())
        road.push_back(*method);
    return road;
}

bool XTestKeyboardEvents::sendPing(xcb_window_t window)
{
    xcb_connection_t* c = connection_.get();
    // The answer goes to the root window for whoever selected structure (Qt) or substructure (GTK)
    // events there.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, connection_.root(), XCB_CW_EVENT_MASK, &mask);
    xcb_client_message_event_t ping {};
    ping.response_type = XCB_CLIENT_MESSAGE;
    ping.format = 32;
    ping.window = window;
    ping.type = protocolsAtom_;
    ping.data.data32[0] = pingAtom_;
    ping.data.data32[1] = ++pingToken_;
    ping.data.data32[2] = window;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ping));
    pingOutstanding_ = true;
    pongSeen_ = false;
    return flushAndCheck();
}

bool XTestKeyboardEvents::pongArrived()
{
    handleEvents();
    return pongSeen_;
}

void XTestKeyboardEvents::stopPinging()
{
    if (!pingOutstanding_)
        return;
    const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(connection_.get(), connection_.root(), XCB_CW_EVENT_MASK, &none);
    xcb_flush(connection_.get());
    pingOutstanding_ = false;
}

// Blocks until the target has handled our keys: true when it did, false when it did not answer within
// `catchUpLimit` (it may be hung, or slower than any key is worth waiting for).
bool XTestKeyboardEvents::waitForCatchUp()
{
    if (!postedSinceCaughtUp_)
        return true;
    auto target = pingTarget();
    if (!target || !sendPing(*target)) {
        std::this_thread::sleep_for(std::chrono::duration<double>(unansweredSettle));
        postedSinceCaughtUp_ = false;
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(catchUpLimit));
    while (!pongArrived()) {
        auto event = waitForEvent(connection_.get(), deadline);
        if (!event) {
            stopPinging();
            qCDebug(logXTest) << "the active window did not answer a ping within" << catchUpLimit << "s";
            return false;
        }
        handleEvent(*event);
    }
    stopPinging();
    postedSinceCaughtUp_ = false;
    return true;
}

// The bindings go once the target has handled our keys, without holding up the main thread.
void XTestKeyboardEvents::restoreOnceCaughtUp()
{
    if (catchUpItem_)
        catchUpItem_->cancel();
    catchUpItem_.reset();
    if (!spares_ || !spares_->anyBound())
        return;
    if (!postedSinceCaughtUp_ || !Installed<Dispatcher>::available() || !mainQueue().isCurrent()) {
        waitForCatchUp();
        restoreBindings();
        return;
    }
    auto target = pingTarget();
    if (!target || !sendPing(*target)) {
        // The input method comes back only after the target has passed it every key, and there is no
        // telling when a window that answers no pings has: it gets longer. A process that sleeps may
        // still wait for a timer of its own, so rest counts only after that time.
        const double settle = inputMethod_.paused() ? inputMethodSettle : unansweredSettle;
        if (auto road = keyRoad(); !road.empty()) {
            const double deadline = uptime() + quietLimit;
            catchUpItem_
                = mainQueue().asyncAfter(settle, [this, road, deadline] { restoreOnceQuiet(road, deadline, 0); });
            return;
        }
        catchUpItem_ = mainQueue().asyncAfter(settle, [this] {
            postedSinceCaughtUp_ = false;
            restoreBindings();
        });
        return;
    }
    const double deadline = uptime() + catchUpLimit;
    catchUpItem_ = mainQueue().asyncAfter(pongPollInterval, [this, deadline] { restoreOnPong(deadline); });
}

void XTestKeyboardEvents::restoreOnPong(double deadline)
{
    if (!pongArrived() && uptime() < deadline) {
        catchUpItem_ = mainQueue().asyncAfter(pongPollInterval, [this, deadline] { restoreOnPong(deadline); });
        return;
    }
    if (!pongSeen_)
        qCDebug(logXTest) << "the active window did not answer a ping within" << catchUpLimit
                          << "s; the keycodes go back all the same";
    postedSinceCaughtUp_ = false;
    restoreBindings();
}

void XTestKeyboardEvents::restoreOnceQuiet(const std::vector<int>& road, double deadline, int quietSamples)
{
    quietSamples = allAsleep(road) ? quietSamples + 1 : 0;
    if (quietSamples < 2 && uptime() < deadline) {
        catchUpItem_ = mainQueue().asyncAfter(
            pongPollInterval, [this, road, deadline, quietSamples] { restoreOnceQuiet(road, deadline, quietSamples); });
        return;
    }
    if (quietSamples < 2)
        qCDebug(logXTest) << "the processes our keys pass did not come to rest within" << quietLimit
                          << "s; the keycodes go back all the same";
    postedSinceCaughtUp_ = false;
    restoreBindings();
}

void XTestKeyboardEvents::restoreBindings()
{
    cancelRestore();
    if (!pressed_.empty()) {
        scheduleRestore(); // a key of ours is still down: its binding must stay
        return;
    }
    if (spares_)
        spares_->restore();
    inputMethod_.resume();
}

void XTestKeyboardEvents::scheduleRestore()
{
    if (!Installed<Dispatcher>::available() || !mainQueue().isCurrent())
        return;
    if (restoreItem_)
        restoreItem_->cancel();
    restoreItem_ = mainQueue().asyncAfter(restoreAfter, [this] { restoreOnceCaughtUp(); });
}

void XTestKeyboardEvents::cancelRestore()
{
    for (WorkItemPtr* item : { &restoreItem_, &catchUpItem_ })
        if (*item) {
            (*item)->cancel();
            item->reset();
        }
    stopPinging();
}

} // namespace veskaro::platform::linux_impl
