// Global hot keys, the modifier-key monitor's callbacks and applying the stored key bindings.
#include "app/AppDelegate.h"

#include "app/InputAccess.h"
#include "app/Notify.h"
#include "bar/HUD.h"
#include "config/ConfigStore.h"
#include "keys/KeyboardSettings.h"
#include "platform/Application.h"
#include "platform/SecureInput.h"

#include <utility>

namespace veskaro {

namespace {
bool secureInputOn() { return platform::secureInput().isSecureEventInputEnabled(); }

std::string joined(const std::vector<std::string>& names, const std::string& separator)
{
    std::string result;
    for (const std::string& name : names)
        result += (result.empty() ? "" : separator) + name;
    return result;
}
} // namespace

std::optional<platform::HotKeyRef> AppDelegate::registerHotKey(
    platform::MacKeyCode keyCode, std::uint32_t modifiers, std::uint32_t id)
{
    return platform::hotKeys().registerHotKey(keyCode, modifiers, platform::HotKeyID { hotKeySignature, id });
}

std::optional<platform::HotKeyRef> AppDelegate::registerHotKey(const KeyCombo& combo, std::uint32_t id)
{
    if (!combo.keyCode)
        return std::nullopt;
    return registerHotKey(*combo.keyCode, combo.carbonModifiers(), id);
}

void AppDelegate::unregisterAll(std::vector<platform::HotKeyRef>& refs)
{
    for (platform::HotKeyRef ref : refs)
        platform::hotKeys().unregisterHotKey(ref);
    refs.clear();
}

void AppDelegate::handleHotKey(std::uint32_t id, bool pressed)
{
    double now = platform::uptime();
    if (id == recordHotKeyId) {
        if (pressed) {
            lastPressedKeyName = KeyCombo::controlOptionD.displayName();
            startedByModifierKey = false;
            handleRecordKey(PTTEvent::keyDown(now));
        } else {
            handleRecordKey(PTTEvent::keyUp(now));
        }
        return;
    }
    if (!pressed) {
        auto binding = bindingHotKeys.find(id);
        if (binding != bindingHotKeys.end() && binding->second.first == KeyAction::activate)
            handleRecordKey(PTTEvent::keyUp(now));
        return;
    }
    if (id == undoHotKeyId) {
        handleUndoHotKeyPressed();
    } else if (id == escHotKeyId) {
        handleRecordKey(PTTEvent::cancel());
    } else if (id == pasteLastHotKeyId) {
        pasteLatestText();
    } else if (id >= firstFnHotKeyId && id < firstFnHotKeyId + 100) {
        std::size_t index = id - firstFnHotKeyId;
        if (index < activeBindings.handsFree.size())
            keyMonitor.handsFreeConsumed(activeBindings.handsFree[index]);
    } else if (auto binding = bindingHotKeys.find(id); binding != bindingHotKeys.end()) {
        const auto& [action, combo] = binding->second;
        if (action == KeyAction::handsFree) {
            handleHandsFreeKey(combo);
        } else {
            lastPressedKeyName = combo.displayName();
            startedByModifierKey = false;
            handleRecordKey(PTTEvent::keyDown(now));
        }
    }
}

void AppDelegate::unregisterFixedHotKeys()
{
    if (hotKeyRef)
        platform::hotKeys().unregisterHotKey(*hotKeyRef);
    if (undoHotKeyRef)
        platform::hotKeys().unregisterHotKey(*undoHotKeyRef);
    hotKeyRef.reset();
    undoHotKeyRef.reset();
}

void AppDelegate::registerFixedHotKeys()
{
    unregisterFixedHotKeys();
    hotKeyRef = registerHotKey(KeyCombo::controlOptionD, recordHotKeyId);
    undoHotKeyRef = registerHotKey(KeyCombo::controlOptionZ, undoHotKeyId);
    if (!hotKeyRef || !undoHotKeyRef)
        notify("VESKARO Voice", "ショートカットの登録に失敗しました。他のアプリと衝突している可能性があります。");
}

void AppDelegate::unregisterBindingHotKeys()
{
    unregisterAll(bindingHotKeyRefs);
    unregisterAll(fnHotKeyRefs);
    bindingHotKeys.clear();
}

void AppDelegate::applyKeyBindings(bool announce)
{
    activeBindings = ConfigStore::keyBindings();
    if (trustPollTimer)
        trustPollTimer->cancel();
    trustPollTimer.reset();
    keyMonitor.stop();
    unregisterBindingHotKeys();

    std::vector<std::string> failed;
    std::uint32_t nextId = firstBindingHotKeyId;
    for (KeyAction action : KeyAction::allCases)
        for (const KeyCombo& combo : activeBindings[action]) {
            if (combo.needsMonitor() || combo == KeyCombo::controlOptionD)
                continue;
            if (!combo.keyCode) {
                failed.push_back(combo.displayName());
            } else if (auto ref = registerHotKey(combo, nextId)) {
                bindingHotKeyRefs.push_back(*ref);
                bindingHotKeys.insert_or_assign(nextId, std::pair { action, combo });
            } else {
                failed.push_back(combo.displayName());
            }
            ++nextId;
        }
    if (activeBindings.pasteLastEnabled) {
        if (auto ref = registerHotKey(KeyCombo::pasteLast, pasteLastHotKeyId))
            bindingHotKeyRefs.push_back(*ref);
        else
            failed.push_back(KeyCombo::pasteLast.displayName());
    }
    if (!failed.empty())
        notify("VESKARO Voice",
            joined(failed, "・") + " を登録できませんでした。ほかのアプリと同じキーの可能性があります。");

    std::string keyName = activeBindings.activateName();
    if (activeBindings.needsMonitor()) {
        keyMonitor.start(activeBindings);
        if (!InputAccess::isAccessibilityTrusted(false)) {
            if (announce) {
                HUD::shared().show(
                    "⚠️ " + keyName + " で話すにはアクセシビリティの許可が必要です（それまでは ⌃⌥D で使えます）",
                    HUD::warnColor(), 5.0);
                InputAccess::openAccessibilitySettings();
            }
            trustPollTimer = platform::mainQueue().scheduleRepeating(trustPollInterval, [self = weak()] {
                if (auto strong = self.lock())
                    strong->pollTrust();
            });
            return;
        }
    }
    if (announce)
        HUD::shared().show("✅ " + keyName + " を押したまま話せます", HUD::successColor(), 2.5);
}

void AppDelegate::pollTrust()
{
    if (!InputAccess::isAccessibilityTrusted(false))
        return;
    if (trustPollTimer)
        trustPollTimer->cancel();
    trustPollTimer.reset();
    keyMonitor.start(activeBindings);
    if (!ptt.canCancel())
        HUD::shared().show(
            "✅ " + activeBindings.activateName() + " を押したまま話せるようになりました", HUD::successColor(), 3.0);
}

void AppDelegate::applyChangedBindings()
{
    KeyBindings stored = ConfigStore::keyBindings();
    if (stored == activeBindings)
        return;
    bool firstFnUse = stored.usesFn() && !activeBindings.usesFn();
    if (ptt.canCancel())
        handleRecordKey(PTTEvent::cancel());
    applyKeyBindings(!firstFnUse);
    if (firstFnUse)
        prepareFirstFnUse();
}

void AppDelegate::prepareFirstFnUse()
{
    bool trusted = InputAccess::isAccessibilityTrusted(false);
    if (trusted && KeyboardSettings::globeKeyDoesNothing()) {
        HUD::shared().show("✅ fnキーを押したまま話せます", HUD::successColor(), 2.5);
        return;
    }
    std::string informative = "fnキーを押すたびに絵文字や入力切替が開かないよう、システム設定 > キーボード "
                              "の「🌐キーを押して」を「何もしない」にしてください。";
    std::vector<std::string> buttons { "キーボード設定を開く" };
    if (!trusted) {
        informative += "\n\nまた、fnキーを検知するにはアクセシビリティの許可が必要です（許可するまでは ⌃⌥D "
                       "で使えます）。";
        buttons.push_back("アクセシビリティ許可を開く");
    }
    buttons.push_back("閉じる");
    platform::application().activate();
    int chosen = platform::application().runModalAlert("fn（🌐）キーで話す準備", informative, buttons);
    if (chosen == 0)
        KeyboardSettings::open();
    else if (chosen == 1 && !trusted)
        InputAccess::openAccessibilitySettings();
}

void AppDelegate::updateEscHotKeys()
{
    // While the key recorder captures, Esc is its own (it closes the recorder).
    if (ptt.canCancel() && activeBindings.cancelEnabled && !keysSuspended) {
        if (!escHotKeyRefs.empty())
            return;
        for (std::uint32_t modifiers : { 0u, controlOptionMask })
            if (auto ref = registerHotKey(escKeyCode, modifiers, escHotKeyId))
                escHotKeyRefs.push_back(*ref);
        return;
    }
    unregisterAll(escHotKeyRefs);
}

void AppDelegate::installMonitorCallbacks()
{
    keyMonitor.onActivateDown = weakly(&AppDelegate::activateDown);
    keyMonitor.onActivateUp = weakly(&AppDelegate::activateUp);
    keyMonitor.onOtherKey = weakly(&AppDelegate::otherKey);
    keyMonitor.onHandsFree = weakly(&AppDelegate::handleHandsFreeKey);
    keyMonitor.onFnChanged = weakly(&AppDelegate::fnChanged);
}

void AppDelegate::activateDown(const KeyCombo& combo)
{
    pendingStartProblem.reset();
    if (secureInputOn()) {
        showSecureInputNotice();
        return;
    }
    secureInputNoticeShown = false;
    lastPressedKeyName = combo.displayName();
    startedByModifierKey = true;
    handleRecordKey(PTTEvent::keyDown(platform::uptime()));
}

void AppDelegate::activateUp()
{
    handleRecordKey(PTTEvent::keyUp(platform::uptime()));
    if (auto problem = std::exchange(pendingStartProblem, std::nullopt))
        showStartProblem(*problem);
}

void AppDelegate::otherKey(std::optional<platform::MacKeyCode> keyCode)
{
    pendingStartProblem.reset();
    if (keyCode == escKeyCode && activeBindings.cancelEnabled)
        handleRecordKey(PTTEvent::cancel());
    else
        handleRecordKey(PTTEvent::otherKeyPressed());
}

void AppDelegate::fnChanged(bool down)
{
    unregisterAll(fnHotKeyRefs);
    if (!down || keysSuspended)
        return;
    for (std::size_t index = 0; index < activeBindings.handsFree.size(); ++index) {
        const KeyCombo& combo = activeBindings.handsFree[index];
        if (!combo.usesFn() || !combo.keyCode)
            continue;
        if (auto ref = registerHotKey(combo, firstFnHotKeyId + std::uint32_t(index)))
            fnHotKeyRefs.push_back(*ref);
    }
}

void AppDelegate::handleHandsFreeKey(const KeyCombo& combo)
{
    if (combo.isModifierOnly() && secureInputOn()) {
        showSecureInputNotice();
        return;
    }
    if (ptt.state == PTTState::idle()) {
        lastPressedKeyName = combo.displayName();
        startedByModifierKey = false;
    }
    handleRecordKey(PTTEvent::handsFreeKey());
}

void AppDelegate::showSecureInputNotice()
{
    std::string keyName = activeBindings.activateName();
    if (ptt.canCancel()) {
        HUD::shared().show("🔒 パスワード入力などの保護中は " + keyName + " が効きません（⌃⌥D で送信・Escで取り消し）",
            HUD::warnColor());
        return;
    }
    if (secureInputNoticeShown)
        return;
    secureInputNoticeShown = true;
    HUD::shared().show(
        "🔒 パスワード入力などの保護中は " + keyName + " で録音しません（⌃⌥D は使えます）", HUD::warnColor(), 3.0);
}

void AppDelegate::settingsChanged()
{
    if (!keysSuspended)
        applyChangedBindings();
    refreshMenu();
    HUD::shared().refreshVisibility();
}

void AppDelegate::keyCaptureChanged(bool capturing)
{
    if (capturing) {
        if (keysSuspended)
            return;
        keysSuspended = true;
        if (ptt.canCancel())
            handleRecordKey(PTTEvent::cancel());
        if (trustPollTimer)
            trustPollTimer->cancel();
        trustPollTimer.reset();
        keyMonitor.stop();
        unregisterBindingHotKeys();
        unregisterFixedHotKeys();
        return;
    }
    if (!keysSuspended)
        return;
    keysSuspended = false;
    registerFixedHotKeys();
    if (ConfigStore::keyBindings() == activeBindings)
        applyKeyBindings(false);
    else
        applyChangedBindings();
}

} // namespace veskaro
