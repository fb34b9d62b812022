// The status item's tool tip and menu.
#include "app/AppDelegate.h"

#include "app/InputAccess.h"
#include "config/ConfigStore.h"
#include "config/Modes.h"
#include "keys/KeyboardSettings.h"
#include "onboarding/OnboardingWindowController.h"
#include "platform/Application.h"
#include "settings/VoiceSettingsWindowController.h"
#include "update/Updater.h"
#include "vocabulary/VocabParser.h"

namespace veskaro {

namespace {

platform::MenuRowPtr row(std::string title, std::function<void()> action = {}, std::string keyEquivalent = {})
{
    auto made = std::make_shared<platform::MenuRow>();
    made->title = std::move(title);
    made->action = std::move(action);
    made->keyEquivalent = std::move(keyEquivalent);
    return made;
}

platform::MenuRowPtr separator()
{
    auto made = std::make_shared<platform::MenuRow>();
    made->separator = true;
    return made;
}

std::function<void()> showSettings(VoiceSettingsSection section)
{
    return [section] { VoiceSettingsWindowController::shared().show(section); };
}

} // namespace

void AppDelegate::refreshMenu()
{
    if (!statusItem)
        return;
    KeyBindings stored = ConfigStore::keyBindings();
    platform::statusItem().setToolTip("VESKARO Voice（" + stored.activateName() + " を押したまま話す・"
        + stored.handsFreeName() + " でハンズフリー・Esc で録音の取り消し・⌃⌥Z で入力の取り消し）");

    auto built = std::make_shared<platform::Menu>();
    built->willOpen = weakly(&AppDelegate::menuWillOpen);

    auto title = row("VESKARO Voice");
    title->enabled = false;
    vocabMenuItem = row(vocabMenuTitle(), showSettings(VoiceSettingsSection::dictionary));

    auto writing = row("書き方");
    std::string storedMode = ConfigStore::mode();
    for (const WritingMode& mode : modes()) {
        auto choice = row(mode.label, [self = weak(), key = mode.key] {
            ConfigStore::setMode(key);
            if (auto strong = self.lock())
                strong->refreshMenu();
            VoiceSettingsWindowController::shared().reload();
        });
        choice->checked = mode.key == storedMode;
        writing->submenu.push_back(choice);
    }

    recordKeyNoticeItem = row("", [] { InputAccess::openAccessibilitySettings(); });
    recordKeyNoticeItem->hidden = true;
    globeKeyMenuItem = row("🌐キーの設定を開く…", [] { KeyboardSettings::open(); });
    globeKeyMenuItem->hidden = !stored.usesFn();
    accessibilityMenuItem = row("アクセシビリティ許可を確認…", [] { InputAccess::openAccessibilitySettings(); });

    built->rows = {
        title,
        row("設定を開く…", showSettings(VoiceSettingsSection::settings), ","),
        vocabMenuItem,
        row("直前の結果を見る…", weakly(&AppDelegate::showLatestText)),
        separator(),
        writing,
        row("キー設定…", showSettings(VoiceSettingsSection::settings)),
        recordKeyNoticeItem,
        globeKeyMenuItem,
        separator(),
        accessibilityMenuItem,
        row("使い方", showSettings(VoiceSettingsSection::help)),
        row("はじめかたの案内…", [] { OnboardingWindowController::shared().show(OnboardingStep::welcome); }),
        row("アップデートを確認…", [] { Updater::shared().check(true); }),
        separator(),
        row(
            "VESKARO Voiceを終了", [] { platform::application().terminate(); }, "q"),
    };
    menu = built;
    platform::statusItem().setMenu(built);
}

void AppDelegate::menuWillOpen()
{
    bool trusted = InputAccess::isAccessibilityTrusted(false);
    if (accessibilityMenuItem)
        accessibilityMenuItem->title = trusted
            ? "アクセシビリティ許可：OK"
            : "⚠️ アクセシビリティ許可が必要です（クリックで設定）";
    KeyBindings stored = ConfigStore::keyBindings();
    if (recordKeyNoticeItem) {
        bool needed = !trusted && stored.needsMonitor();
        recordKeyNoticeItem->title = needed
            ? "⚠️ 設定したキーで話すには許可が必要です（今は ⌃⌥D で使えます）"
            : "";
        recordKeyNoticeItem->hidden = !needed;
    }
    if (globeKeyMenuItem && stored.usesFn())
        globeKeyMenuItem->title = KeyboardSettings::globeKeyDoesNothing()
            ? "🌐キーの設定：OK（「何もしない」）"
            : "⚠️ 🌐キーの設定を開く…（「🌐キーを押して」→「何もしない」に）";
    if (vocabMenuItem)
        vocabMenuItem->title = vocabMenuTitle();
}

std::string AppDelegate::vocabMenuTitle() const
{
    std::size_t count = VocabParser::parse(ConfigStore::vocabText()).size();
    if (count == 0)
        return "単語登録…";
    return "単語登録…（" + std::to_string(count) + "語）";
}

} // namespace veskaro
