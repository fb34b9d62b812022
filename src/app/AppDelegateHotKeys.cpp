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

void AppDelegate::handleHotKey(std::uint32_t id, bool pressed)
{
    double now = platform::uptime();
    using Ids = HotKeyRegistrations;
    if (id == Ids::recordHotKeyId) {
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
        auto binding = registrations.binding(id);
        if (binding && binding->action == KeyAction::activate)
            handleRecordKey(PTTEvent::keyUp(now));
        return;
    }
    if (id == Ids::undoHotKeyId) {
        handleUndoHotKeyPressed();
    } else if (id == Ids::escHotKeyId) {
        handleRecordKey(PTTEvent::cancel());
    } else if (id == Ids::pasteLastHotKeyId) {
        pasteLatestText();
    } else if (id >= Ids::firstFnHotKeyId && id < Ids::firstFnHotKeyId + Ids::fnHotKeyIdCount) {
        std::size_t index = id - Ids::firstFnHotKeyId;
        if (index < activeBindings.handsFree.size())
            keyMonitor.handsFreeConsumed(activeBindings.handsFree[index]);
    } else if (auto binding = registrations.binding(id)) {
        if (binding->action == KeyAction::handsFree) {
            handleHandsFreeKey(binding->combo);
        } else {
            lastPressedKeyName = binding->combo.displayName();
            startedByModifierKey = false;
            handleRecordKey(PTTEvent::keyDown(now));
        }
    }
}

void AppDelegate::registerFixedHotKeys()
{
    if (!registrations.registerFixed())
        notify("VESKARO Voice", "ショートカットの登録に失敗しました。他のアプリと衝突している可能性があります。");
}

void AppDelegate::stopTrustPoll()
{
    if (trustPollTimer)
        trustPollTimer->cancel();
    trustPollTimer.reset();
}

void AppDelegate::applyKeyBindings(bool announce)
{
    activeBindings = ConfigStore::keyBindings();
    stopTrustPoll();
    keyMonitor.stop();
    registrations.unregisterBindings();

    std::vector<std::string> failed = registrations.registerBindings(activeBindings);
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
    stopTrustPoll();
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
    // While the key recorder captures, Esc is its own (it closes the recorder): suspended registrations
    // hold none.
    registrations.setEscRegistered(ptt.canCancel() && activeBindings.cancelEnabled);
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
    // The press counts from its arrival, not from the end of the check below.
    double now = platform::uptime();
    pendingStartProblem.reset();
    if (secureInputOn()) {
        showSecureInputNotice();
        return;
    }
    secureInputNoticeShown = false;
    lastPressedKeyName = combo.displayName();
    startedByModifierKey = true;
    handleRecordKey(PTTEvent::keyDown(now));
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
    if (keyCode == HotKeyRegistrations::escKeyCode && activeBindings.cancelEnabled)
        handleRecordKey(PTTEvent::cancel());
    else
        handleRecordKey(PTTEvent::otherKeyPressed());
}

void AppDelegate::fnChanged(bool down) { registrations.setFnHandsFreeRegistered(down, activeBindings.handsFree); }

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
    if (!registrations.isSuspended())
        applyChangedBindings();
    refreshMenu();
    HUD::shared().refreshVisibility();
}

void AppDelegate::keyCaptureChanged(bool capturing)
{
    if (capturing) {
        if (registrations.isSuspended())
            return;
        registrations.setSuspended(true);
        if (ptt.canCancel())
            handleRecordKey(PTTEvent::cancel());
        stopTrustPoll();
        keyMonitor.stop();
        registrations.unregisterBindings();
        registrations.unregisterFixed();
        return;
    }
    if (!registrations.isSuspended())
        return;
    registrations.setSuspended(false);
    registerFixedHotKeys();
    if (ConfigStore::keyBindings() == activeBindings)
        applyKeyBindings(false);
    else
        applyChangedBindings();
    // A recording started from the bar meanwhile gets its Esc now.
    updateEscHotKeys();
}

} // namespace veskaro
