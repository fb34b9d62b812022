#include "keys/KeyBindings.h"

#include "keys/KeyNames.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace veskaro {

namespace {

using nlohmann::json;

constexpr std::uint32_t nonShiftCarbonMask = 0x1000 | 0x800 | 0x100;

// A stored combination is not reduced to unsided modifiers, yet hot keys are registered with the
// unsided mask only: left ⌘ + D would be grabbed as plain D and swallow that letter everywhere.
bool grabsPlainKey(const KeyCombo& combo)
{
    return combo.keyCode && !combo.usesFn() && (combo.carbonModifiers() & nonShiftCarbonMask) == 0
        && !KeyNames::isStandalone(*combo.keyCode);
}

// A modifier-only combination is matched by its sided keys; an unsided member (stored as "command", say)
// can never be pressed exactly and has no name to show, so the binding would silently never fire.
bool hasUnpressableModifier(const KeyCombo& combo)
{
    if (combo.keyCode)
        return false;
    for (ModifierKey key : combo.modifiers.members())
        if (key != ModifierKey::fn && !key.keyCode())
            return true;
    return false;
}

bool allUsable(const std::vector<KeyCombo>& combos, KeyAction action)
{
    if (combos.empty() || combos.size() > KeyBindings::maxPerAction)
        return false;
    for (const KeyCombo& combo : combos) {
        if (combo.problem(action) || grabsPlainKey(combo) || hasUnpressableModifier(combo))
            return false;
    }
    return true;
}

json encodeCombo(const KeyCombo& combo)
{
    json modifiers = json::array();
    for (ModifierKey key : combo.modifiers.members())
        modifiers.push_back(std::string(key.rawValue()));
    json object { { "modifiers", modifiers } };
    if (combo.keyCode)
        object["keyCode"] = combo.keyCode->value;
    return object;
}

std::optional<KeyCombo> decodeCombo(const json& object)
{
    if (!object.is_object())
        return std::nullopt;
    auto modifiers = object.find("modifiers");
    if (modifiers == object.end() || !modifiers->is_array())
        return std::nullopt;
    ModifierSet mods;
    for (const json& name : *modifiers) {
        if (!name.is_string())
            return std::nullopt;
        auto key = ModifierKey::fromRawValue(name.get_ref<const std::string&>());
        if (!key)
            return std::nullopt;
        mods.insert(*key);
    }
    std::optional<MacKeyCode> keyCode;
    auto code = object.find("keyCode");
    if (code != object.end() && !code->is_null()) {
        if (code->is_number_unsigned()) {
            auto value = code->get<std::uint64_t>();
            if (value > 65535)
                return std::nullopt;
            keyCode = MacKeyCode { static_cast<std::uint16_t>(value) };
        } else {
            // Negative integers, fractions and other types.
            return std::nullopt;
        }
    }
    return KeyCombo::stored(mods, keyCode);
}

std::optional<std::vector<KeyCombo>> decodeList(const json& object, const char* key)
{
    auto list = object.find(key);
    if (list == object.end() || !list->is_array())
        return std::nullopt;
    std::vector<KeyCombo> combos;
    for (const json& item : *list) {
        auto combo = decodeCombo(item);
        if (!combo)
            return std::nullopt;
        combos.push_back(*combo);
    }
    return combos;
}

std::optional<bool> decodeBool(const json& object, const char* key)
{
    auto value = object.find(key);
    if (value == object.end() || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

} // namespace

const KeyBindings& KeyBindings::defaults()
{
    static const KeyBindings bindings { { KeyCombo::fn }, { KeyCombo::fnSpace }, true, true };
    return bindings;
}

std::vector<KeyCombo> KeyBindings::recommended(KeyAction action)
{
    if (action == KeyAction::activate)
        return { KeyCombo::fn, KeyCombo::rightCommand, KeyCombo::rightOption };
    return { KeyCombo::fnSpace, KeyCombo::rightOption };
}

std::string KeyBindings::activateName() const
{
    return (activate.empty() ? KeyCombo::controlOptionD : activate.front()).displayName();
}

std::string KeyBindings::handsFreeName() const
{
    if (!handsFree.empty())
        return handsFree.front().displayName();
    return activateName();
}

bool KeyBindings::usesFn() const
{
    return std::ranges::any_of(activate, &KeyCombo::usesFn) || std::ranges::any_of(handsFree, &KeyCombo::usesFn);
}

bool KeyBindings::needsMonitor() const
{
    return std::ranges::any_of(activate, &KeyCombo::needsMonitor)
        || std::ranges::any_of(handsFree, &KeyCombo::needsMonitor);
}

bool KeyBindings::isUsable() const
{
    return allUsable(activate, KeyAction::activate) && allUsable(handsFree, KeyAction::handsFree);
}

std::optional<std::string> KeyBindings::problem(
    const KeyCombo& combo, KeyAction action, std::optional<std::size_t> replacing) const
{
    if (auto message = combo.problem(action))
        return message;
    if (!replacing && (*this)[action].size() >= maxPerAction)
        return "1つの操作に登録できるキーは5つまでです。";
    for (auto listAction : KeyAction::allCases) {
        const auto& list = (*this)[listAction];
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (listAction == action && replacing == i)
                continue;
            if (list[i] == combo)
                return "このキーは「" + std::string(KeyAction(listAction).title()) + "」に登録済みです。";
        }
    }
    return std::nullopt;
}

std::string KeyBindings::encoded() const
{
    json activateList = json::array();
    for (const KeyCombo& combo : activate)
        activateList.push_back(encodeCombo(combo));
    json handsFreeList = json::array();
    for (const KeyCombo& combo : handsFree)
        handsFreeList.push_back(encodeCombo(combo));
    json object {
        { "activate", activateList },
        { "handsFree", handsFreeList },
        { "pasteLastEnabled", pasteLastEnabled },
        { "cancelEnabled", cancelEnabled },
    };
    return object.dump();
}

std::optional<KeyBindings> KeyBindings::decode(std::string_view data)
{
    json object = json::parse(data, nullptr, false);
    if (object.is_discarded() || !object.is_object())
        return std::nullopt;
    auto activateList = decodeList(object, "activate");
    auto handsFreeList = decodeList(object, "handsFree");
    auto pasteLast = decodeBool(object, "pasteLastEnabled");
    auto cancel = decodeBool(object, "cancelEnabled");
    if (!activateList || !handsFreeList || !pasteLast || !cancel)
        return std::nullopt;
    return KeyBindings { std::move(*activateList), std::move(*handsFreeList), *pasteLast, *cancel };
}

KeyBindings KeyBindings::load(const std::optional<std::string>& data)
{
    if (!data)
        return defaults();
    auto decoded = decode(*data);
    if (!decoded || !decoded->isUsable())
        return defaults();
    return *decoded;
}

} // namespace veskaro
