#include "platform/linux/XTestKeyboardEvents.h"

#include "platform/linux/SyntheticKeyLog.h"

#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <set>

namespace veskaro::platform::linux_impl {

namespace {

constexpr std::uint32_t keysymControlL = 0xffe3;
constexpr std::uint32_t keysymV = 0x0076;
constexpr std::uint32_t keysymNumLock = 0xff7f;
constexpr std::size_t lockModifierIndex = 1;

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

} // namespace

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
    XcbPtr<xcb_get_modifier_mapping_reply_t> modifiers(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    if (!mapping || !modifiers || mapping->keysyms_per_keycode == 0)
        return;
    keysymsPerKeycode_ = mapping->keysyms_per_keycode;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    mapping_.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(mapping.get()));

    const xcb_keycode_t* modifierKeys = xcb_get_modifier_mapping_keycodes(modifiers.get());
    std::set<std::uint8_t> modifierSet(
        modifierKeys, modifierKeys + xcb_get_modifier_mapping_keycodes_length(modifiers.get()));
    for (std::size_t index = 0; index < count; ++index) {
        auto first = mapping_.begin() + std::ptrdiff_t(index * keysymsPerKeycode_);
        bool empty = std::all_of(first, first + keysymsPerKeycode_, [](std::uint32_t k) { return k == 0; });
        std::uint8_t keycode = std::uint8_t(minKeycode_ + index);
        if (empty && !modifierSet.contains(keycode))
            spare_.push_back(keycode);
    }
    controlKeycode_ = findKeycode(keysymControlL).value_or(0);
    vKeycode_ = findKeycode(keysymV).value_or(0);
    syntheticKeyLog().setTemporaryKeycodes({ spare_.begin(), spare_.end() });
    available_ = controlKeycode_ != 0;
}

XTestKeyboardEvents::~XTestKeyboardEvents()
{
    if (restoreItem_)
        restoreItem_->cancel();
    if (available_) {
        for (std::uint8_t keycode : pressed_)
            fake(false, keycode);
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

std::optional<KeyboardEvent> XTestKeyboardEvents::create(const KeyboardEvent& request)
{
    if (!available_ || request.autorepeat != 0)
        return std::nullopt;
    if (isPasteKey(request))
        return request;
    if (!isUnicodeKey(request))
        return std::nullopt;
    auto scalars = scalarsOf(request.unicodeString);
    if (!scalars || scalars->size() > spare_.size())
        return std::nullopt;
    KeyboardEvent event = request;
    event.unicodeString.clear();
    for (char32_t scalar : *scalars) {
        std::uint32_t keysym = xkb_utf32_to_keysym(scalar);
        if (keysym == XKB_KEY_NoSymbol)
            return std::nullopt;
        // What the target will see is what the keysym stands for, which is not always the scalar.
        appendUtf16(event.unicodeString, xkb_keysym_to_utf32(keysym));
    }
    return event;
}

bool XTestKeyboardEvents::post(const KeyboardEvent& event)
{
    if (!available_)
        return false;
    discardEvents();
    if (!event.keyDown) {
        // A key-up is never refused: a key left down would repeat in the target.
        for (std::uint8_t keycode : pressed_)
            fake(false, keycode);
        bool delivered = pressed_.empty() || flushAndCheck();
        pressed_.clear();
        return delivered;
    }
    if (!pressed_.empty() || userHoldsModifiers())
        return false;

    if (isPasteKey(event)) {
        if (!vKeycode_) {
            auto keycode = keycodeFor(keysymV, {});
            if (!keycode)
                return false;
            vKeycode_ = *keycode;
        }
        fake(true, controlKeycode_);
        fake(true, vKeycode_);
        pressed_ = { vKeycode_, controlKeycode_ };
        return flushAndCheck();
    }
    if (!isUnicodeKey(event))
        return false;
    auto scalars = scalarsOf(event.unicodeString);
    if (!scalars)
        return false;
    std::vector<std::uint8_t> keycodes;
    for (char32_t scalar : *scalars) {
        std::uint32_t keysym = xkb_utf32_to_keysym(scalar);
        auto keycode = keysym == XKB_KEY_NoSymbol ? std::nullopt : keycodeFor(keysym, keycodes);
        if (!keycode)
            return false;
        keycodes.push_back(*keycode);
    }
    for (std::size_t i = 0; i < keycodes.size(); ++i) {
        fake(true, keycodes[i]);
        if (i + 1 < keycodes.size())
            fake(false, keycodes[i]);
    }
    pressed_ = { keycodes.back() };
    scheduleRestore();
    return flushAndCheck();
}

std::size_t XTestKeyboardEvents::type(
    const std::vector<std::u16string>& characters, const std::function<bool()>& mayContinue)
{
    std::vector<std::pair<KeyboardEvent, KeyboardEvent>> pairs;
    for (const auto& character : characters) {
        auto down = create({ spaceKeyCode, true, 0, 0, character });
        auto up = create({ spaceKeyCode, false, 0, 0, character });
        if (!down || !up || down->unicodeString != character)
            return 0;
        pairs.emplace_back(*down, *up);
    }
    std::size_t typed = 0;
    for (const auto& [down, up] : pairs) {
        if ((mayContinue && !mayContinue()) || !post(down))
            break;
        post(up);
        ++typed;
    }
    scheduleRestore();
    return typed;
}

bool XTestKeyboardEvents::userHoldsModifiers()
{
    xcb_connection_t* c = connection_.get();
    auto modifierCookie = xcb_get_modifier_mapping(c);
    auto keymapCookie = xcb_query_keymap(c);
    XcbPtr<xcb_get_modifier_mapping_reply_t> modifiers(xcb_get_modifier_mapping_reply(c, modifierCookie, nullptr));
    XcbPtr<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(c, keymapCookie, nullptr));
    if (!modifiers || !keymap)
        return true;
    const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(modifiers.get());
    std::size_t perModifier = modifiers->keycodes_per_modifier;
    for (std::size_t modifier = 0; modifier < 8; ++modifier) {
        if (modifier == lockModifierIndex)
            continue;
        for (std::size_t i = 0; i < perModifier; ++i) {
            std::uint8_t keycode = keys[modifier * perModifier + i];
            if (keycode == 0)
                continue;
            std::size_t at = std::size_t(keycode - minKeycode_) * keysymsPerKeycode_;
            if (keycode >= minKeycode_ && at < mapping_.size() && mapping_[at] == keysymNumLock)
                continue;
            if (keymap->keys[keycode / 8] & (1 << (keycode % 8)))
                return true;
        }
    }
    return false;
}

// A spare keycode is still ours to bind when the layout has not given it keysyms since we started.
bool XTestKeyboardEvents::bindableSpare(std::uint8_t keycode)
{
    if (bound_.contains(keycode))
        return true;
    xcb_connection_t* c = connection_.get();
    XcbPtr<xcb_get_keyboard_mapping_reply_t> reply(
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, keycode, 1), nullptr));
    if (!reply)
        return false;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
    int length = xcb_get_keyboard_mapping_keysyms_length(reply.get());
    return std::all_of(keysyms, keysyms + length, [](xcb_keysym_t k) { return k == 0; });
}

std::optional<std::uint8_t> XTestKeyboardEvents::keycodeFor(
    std::uint32_t keysym, const std::vector<std::uint8_t>& inUse)
{
    for (const auto& [keycode, bound] : bound_)
        if (bound == keysym && std::find(inUse.begin(), inUse.end(), keycode) == inUse.end())
            return keycode;
    for (std::size_t tries = 0; tries < spare_.size(); ++tries) {
        std::uint8_t keycode = spare_[nextSpare_++ % spare_.size()];
        if (std::find(inUse.begin(), inUse.end(), keycode) != inUse.end() || !bindableSpare(keycode))
            continue;
        if (bind(keycode, keysym))
            return keycode;
    }
    return std::nullopt;
}

bool XTestKeyboardEvents::bind(std::uint8_t keycode, std::uint32_t keysym)
{
    std::vector<xcb_keysym_t> row(keysymsPerKeycode_, XKB_KEY_NoSymbol);
    row[0] = keysym;
    if (row.size() > 1)
        row[1] = keysym;
    xcb_connection_t* c = connection_.get();
    if (!succeeded(c, xcb_change_keyboard_mapping_checked(c, 1, keycode, keysymsPerKeycode_, row.data())))
        return false;
    if (keysym == XKB_KEY_NoSymbol)
        bound_.erase(keycode);
    else
        bound_[keycode] = keysym;
    return true;
}

void XTestKeyboardEvents::restoreBindings()
{
    if (restoreItem_) {
        restoreItem_->cancel();
        restoreItem_.reset();
    }
    if (!pressed_.empty()) {
        scheduleRestore(); // a key of ours is still down: its binding must stay
        return;
    }
    auto bound = bound_;
    for (const auto& [keycode, keysym] : bound)
        if (keycode != vKeycode_ || findKeycode(keysymV) != keycode)
            bind(keycode, XKB_KEY_NoSymbol);
    if (vKeycode_ && findKeycode(keysymV) != vKeycode_)
        vKeycode_ = 0;
}

void XTestKeyboardEvents::scheduleRestore()
{
    if (!Installed<Dispatcher>::available() || !mainQueue().isCurrent())
        return;
    if (restoreItem_)
        restoreItem_->cancel();
    restoreItem_ = mainQueue().asyncAfter(restoreAfter, [this] { restoreBindings(); });
}

void XTestKeyboardEvents::fake(bool press, std::uint8_t keycode)
{
    xcb_test_fake_input(connection_.get(), press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME,
        XCB_WINDOW_NONE, 0, 0, 0);
    syntheticKeyLog().note(keycode, press);
}

// A round trip: the server has handled every key before it answers.
bool XTestKeyboardEvents::flushAndCheck()
{
    xcb_connection_t* c = connection_.get();
    XcbPtr<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return reply && !xcb_connection_has_error(c);
}

// Mapping notifications reach every client; this connection never reads them otherwise.
void XTestKeyboardEvents::discardEvents()
{
    while (XcbPtr<xcb_generic_event_t>(xcb_poll_for_event(connection_.get())))
        ;
}

} // namespace veskaro::platform::linux_impl
