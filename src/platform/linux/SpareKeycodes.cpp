#include "platform/linux/SpareKeycodes.h"

#include "platform/linux/Logging.h"
#include "platform/linux/SyntheticKeyLog.h"
#include "platform/linux/XcbUtil.h"

// xkb.h names a member `explicit`.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <cstring>
#include <set>

namespace veskaro::platform::linux_impl {

namespace {

// XKB's canonical types, at the same index in every keymap.
constexpr std::uint8_t oneLevelType = 0;
constexpr std::uint8_t alphabeticType = 2;
constexpr std::uint16_t mapParts
    = XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_MODIFIER_MAP;
constexpr const char* propertyName = "_VESKARO_TEMPORARY_KEYCODES";

template <class T> void append(std::vector<std::uint8_t>& out, T value)
{
    std::uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

} // namespace

SpareKeycodes::SpareKeycodes(xcb_connection_t* connection, xcb_window_t root)
    : connection_(connection)
    , root_(root)
{
    XcbPtr<xcb_xkb_use_extension_reply_t> xkb(
        xcb_xkb_use_extension_reply(connection_, xcb_xkb_use_extension(connection_, 1, 0), nullptr));
    if (!xkb || !xkb->supported || root_ == XCB_WINDOW_NONE)
        return;
    owner_ = xcb_generate_id(connection_);
    xcb_create_window(
        connection_, 0, owner_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    property_ = internAtom(connection_, propertyName);
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    minKeycode_ = setup->min_keycode;
    maxKeycode_ = setup->max_keycode;
    reclaimLeftovers();
    auto keys = read(minKeycode_, maxKeycode_);
    if (!keys)
        return;
    for (const auto& [keycode, key] : *keys)
        if (key.empty())
            spare_.push_back(keycode);
}

SpareKeycodes::~SpareKeycodes()
{
    if (owner_ != XCB_WINDOW_NONE) {
        xcb_destroy_window(connection_, owner_);
        xcb_flush(connection_);
    }
}

std::optional<std::uint8_t> SpareKeycodes::keycodeOf(std::uint32_t keysym, bool capsLock) const
{
    for (const auto& [keycode, lent] : bound_)
        if (lent == Lent { keysym, capsLock })
            return keycode;
    return std::nullopt;
}

SpareKeycodes::Key SpareKeycodes::lentKey(Lent lent)
{
    if (lent.capsLock)
        return Key { 1, { alphabeticType, 0, 0, 0 }, 2, { 0, lent.keysym }, XCB_XKB_EXPLICIT_KEY_TYPE_1, false };
    return Key { 1, { oneLevelType, 0, 0, 0 }, 1, { lent.keysym }, XCB_XKB_EXPLICIT_KEY_TYPE_1, false };
}

std::optional<SpareKeycodes::Lent> SpareKeycodes::lentTo(const Key& key)
{
    for (bool capsLock : { false, true }) {
        Key expected = lentKey({ key.syms.empty() ? 0 : key.syms.back(), capsLock });
        if (expected.syms.back() != 0 && key.groupInfo == expected.groupInfo && key.types[0] == expected.types[0]
            && key.width == expected.width && key.syms == expected.syms
            && key.explicitComponents == expected.explicitComponents && !key.modifier)
            return Lent { key.syms.back(), capsLock };
    }
    return std::nullopt;
}

std::optional<std::map<std::uint8_t, SpareKeycodes::Key>> SpareKeycodes::read(std::uint8_t first, std::uint8_t last)
{
    const auto count = std::uint8_t(last - first + 1);
    auto cookie = xcb_xkb_get_map(connection_, XCB_XKB_ID_USE_CORE_KBD, 0, mapParts, 0, 0, first, count, 0, 0, 0, 0, 0,
        first, count, first, count, 0, 0);
    XcbPtr<xcb_xkb_get_map_reply_t> reply(xcb_xkb_get_map_reply(connection_, cookie, nullptr));
    if (!reply || reply->firstKeySym != first || reply->nKeySyms != count)
        return std::nullopt;
    minKeycode_ = reply->minKeyCode;
    maxKeycode_ = reply->maxKeyCode;
    xcb_xkb_get_map_map_t map {};
    xcb_xkb_get_map_map_unpack(xcb_xkb_get_map_map(reply.get()), reply->nTypes, reply->nKeySyms, reply->nKeyActions,
        reply->totalActions, reply->totalKeyBehaviors, reply->virtualMods, reply->totalKeyExplicit,
        reply->totalModMapKeys, reply->totalVModMapKeys, reply->present, &map);
    std::map<std::uint8_t, Key> keys;
    auto it = xcb_xkb_get_map_map_syms_rtrn_iterator(reply.get(), &map);
    for (std::uint8_t keycode = first; it.rem; xcb_xkb_key_sym_map_next(&it), ++keycode) {
        Key& key = keys[keycode];
        key.groupInfo = it.data->groupInfo;
        std::copy(std::begin(it.data->kt_index), std::end(it.data->kt_index), key.types);
        key.width = it.data->width;
        const xcb_keysym_t* syms = xcb_xkb_key_sym_map_syms(it.data);
        key.syms.assign(syms, syms + xcb_xkb_key_sym_map_syms_length(it.data));
    }
    for (int i = 0; i < reply->totalKeyExplicit; ++i)
        if (auto found = keys.find(map.explicit_rtrn[i].keycode); found != keys.end())
            found->second.explicitComponents = map.explicit_rtrn[i].xkb_explicit;
    for (int i = 0; i < reply->totalModMapKeys; ++i)
        if (auto found = keys.find(map.modmap_rtrn[i].keycode); found != keys.end())
            found->second.modifier = map.modmap_rtrn[i].mods != 0;
    if (keys.size() != count)
        return std::nullopt;
    return keys;
}

// The keys from `first` on, one after the other, as they are to be: the keys of ours changed, every
// other one as it was read (the request covers a range, and what it does not name it clears).
bool SpareKeycodes::write(std::uint8_t first, std::map<std::uint8_t, Key> keys)
{
    std::vector<std::uint8_t> values;
    std::uint16_t totalSyms = 0;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> explicitEntries;
    for (const auto& [keycode, key] : keys) {
        values.insert(values.end(), std::begin(key.types), std::end(key.types));
        values.push_back(key.groupInfo);
        values.push_back(key.width);
        append(values, std::uint16_t(key.syms.size()));
        for (std::uint32_t sym : key.syms)
            append(values, sym);
        totalSyms = std::uint16_t(totalSyms + key.syms.size());
        if (key.explicitComponents)
            explicitEntries.emplace_back(keycode, key.explicitComponents);
    }
    // The list must end on a 4-byte boundary, and xcb sends it without padding: an even number of
    // entries does (an entry given twice changes nothing).
    if (explicitEntries.size() % 2)
        explicitEntries.push_back(explicitEntries.back());
    for (const auto& [keycode, components] : explicitEntries) {
        values.push_back(keycode);
        values.push_back(components);
    }
    const auto count = std::uint8_t(keys.size());
    syntheticKeyLog().noteKeymapChange(first, std::uint8_t(first + count - 1));
    auto cookie = xcb_xkb_set_map_checked(connection_, XCB_XKB_ID_USE_CORE_KBD,
        XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS, 0, minKeycode_, maxKeycode_, 0, 0, first,
        count, totalSyms, 0, 0, 0, 0, 0, 0, first, count, std::uint8_t(explicitEntries.size()), 0, 0, 0, 0, 0, 0, 0,
        values.data());
    if (!succeeded(connection_, cookie)) {
        qCDebug(logXTest) << "the server refused to change keycodes" << first << "to" << first + count - 1;
        return false;
    }
    return true;
}

bool SpareKeycodes::bind(const std::vector<std::uint32_t>& keysyms, bool capsLock,
    const std::function<bool(const std::vector<std::uint8_t>&)>& mayRebind)
{
    std::vector<std::uint8_t> free;
    for (std::uint8_t keycode : spare_)
        if (!bound_.contains(keycode))
            free.push_back(keycode);
    std::vector<std::uint8_t> unneeded;
    for (const auto& [keycode, lent] : bound_)
        if (lent.capsLock != capsLock || std::find(keysyms.begin(), keysyms.end(), lent.keysym) == keysyms.end())
            unneeded.push_back(keycode);
    std::sort(unneeded.begin(), unneeded.end(),
        [this](std::uint8_t a, std::uint8_t b) { return boundAt_.at(a) < boundAt_.at(b); });

    std::map<std::uint8_t, std::uint32_t> changes;
    std::vector<std::uint8_t> rebound;
    for (std::uint32_t keysym : keysyms) {
        if (keycodeOf(keysym, capsLock))
            continue;
        if (!free.empty()) {
            changes[free.front()] = keysym;
            free.erase(free.begin());
        } else if (!unneeded.empty()) {
            changes[unneeded.front()] = keysym;
            rebound.push_back(unneeded.front());
            unneeded.erase(unneeded.begin());
        } else {
            return false;
        }
    }
    if (changes.empty())
        return true;
    if (!rebound.empty() && mayRebind && !mayRebind(rebound))
        return false;

    const std::uint8_t first = changes.begin()->first;
    auto keys = read(first, changes.rbegin()->first);
    if (!keys)
        return false;
    for (const auto& [keycode, keysym] : changes) {
        Key& key = keys->at(keycode);
        auto lent = bound_.find(keycode);
        if (lent == bound_.end() ? !key.empty() : lentTo(key) != lent->second) {
            // Another client gave it keysyms of its own: it is not ours to lend any more.
            qCDebug(logXTest) << "keycode" << keycode << "is no longer empty; it stops being a spare";
            std::erase(spare_, keycode);
            bound_.erase(keycode);
            return false;
        }
        key = lentKey({ keysym, capsLock });
    }
    auto lentBefore = bound_;
    for (const auto& [keycode, keysym] : changes) {
        bound_[keycode] = Lent { keysym, capsLock };
        boundAt_[keycode] = ++bindings_;
    }
    markLent();
    if (!write(first, std::move(*keys))) {
        bound_ = std::move(lentBefore);
        markLent();
        return false;
    }
    return true;
}

void SpareKeycodes::restore()
{
    if (bound_.empty())
        return;
    const std::uint8_t first = bound_.begin()->first;
    auto keys = read(first, bound_.rbegin()->first);
    if (keys) {
        bool changed = false;
        for (const auto& [keycode, lent] : bound_) {
            Key& key = keys->at(keycode);
            if (lentTo(key) == lent) {
                key = Key {};
                changed = true;
            } else {
                std::erase(spare_, keycode);
            }
        }
        if (changed)
            write(first, std::move(*keys));
    }
    bound_.clear();
    boundAt_.clear();
    markLent();
}

// The root property names the lent keycodes and our window while any is lent; it goes when none is.
void SpareKeycodes::markLent()
{
    if (property_ == XCB_ATOM_NONE)
        return;
    if (bound_.empty()) {
        xcb_delete_property(connection_, root_, property_);
        xcb_flush(connection_);
        return;
    }
    std::vector<std::uint32_t> value { owner_ };
    for (const auto& entry : bound_)
        value.push_back(entry.first);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, root_, property_, XCB_ATOM_CARDINAL, 32,
        std::uint32_t(value.size()), value.data());
    xcb_flush(connection_);
}

// Keycodes a process that is gone left lent: its window no longer exists (or is ours now: window ids
// come back with the client slot), so nobody is typing with them.
void SpareKeycodes::reclaimLeftovers()
{
    if (property_ == XCB_ATOM_NONE)
        return;
    XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, property_, XCB_ATOM_CARDINAL, 0, 256), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 8)
        return;
    const auto* value = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const std::size_t count = std::size_t(xcb_get_property_value_length(reply.get())) / 4;
    const xcb_window_t owner = value[0];
    if (owner != owner_) {
        XcbPtr<xcb_get_window_attributes_reply_t> alive(
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, owner), nullptr));
        if (alive)
            return;
    }
    std::set<std::uint8_t> left;
    for (std::size_t i = 1; i < count; ++i)
        if (value[i] >= minKeycode_ && value[i] <= maxKeycode_)
            left.insert(std::uint8_t(value[i]));
    if (!left.empty()) {
        if (auto keys = read(*left.begin(), *left.rbegin())) {
            bool changed = false;
            for (std::uint8_t keycode : left) {
                Key& key = keys->at(keycode);
                if (lentTo(key)) {
                    key = Key {};
                    changed = true;
                }
            }
            if (changed) {
                qCDebug(logXTest) << "taking back keycodes left bound by an earlier process";
                write(*left.begin(), std::move(*keys));
            }
        }
    }
    xcb_delete_property(connection_, root_, property_);
    xcb_flush(connection_);
}

} // namespace veskaro::platform::linux_impl
