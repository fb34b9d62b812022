#include "app/StatusMenu.h"

#include "app/InputAccess.h"
#include "config/ConfigStore.h"
#include "config/Modes.h"
#include "keys/KeyBindings.h"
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

void StatusMenu::refreshMenu()
{
    KeyBindings stored = ConfigStore::keyBindings();
    platform::statusItem().setToolTip("VESKARO Voice（" + stored.activateName() + " を押したまま話す・"
        + stored.handsFreeName() + " でハンズフリー・Esc で録音の取り消し・⌃⌥Z で入力の取り消し）");

    ChangingRows changing;
    auto title = row("VESKARO Voice");
    title->enabled = false;
    changing.vocabMenuItem = row(vocabMenuTitle(), showSettings(VoiceSettingsSection::dictionary));

    auto writing = row("書き方");
    std::string storedMode = ConfigStore::mode();
    for (const WritingMode& mode : modes()) {
        auto choice = row(mode.label, [modeChosen = actions.modeChosen, key = mode.key] {
            ConfigStore::setMode(key);
            if (modeChosen)
                modeChosen();
            VoiceSettingsWindowController::shared().reload();
        });
        choice->checked = mode.key == storedMode;
        writing->submenu.push_back(choice);
    }

    changing.recordKeyNoticeItem = row("", [] { InputAccess::openAccessibilitySettings(); });
    changing.recordKeyNoticeItem->hidden = true;
    changing.globeKeyMenuItem = row("🌐キーの設定を開く…", [] { KeyboardSettings::open(); });
    changing.globeKeyMenuItem->hidden = !stored.usesFn();
    changing.accessibilityMenuItem
        = row("アクセシビリティ許可を確認…", [] { InputAccess::openAccessibilitySettings(); });

    auto built = std::make_shared<platform::Menu>();
    built->rows = {
        title,
        row("設定を開く…", showSettings(VoiceSettingsSection::settings), ","),
        changing.vocabMenuItem,
        row("直前の結果を見る…", actions.showLatestText),
        separator(),
        writing,
        row("キー設定…", showSettings(VoiceSettingsSection::settings)),
        changing.recordKeyNoticeItem,
        changing.globeKeyMenuItem,
        separator(),
        changing.accessibilityMenuItem,
        row("使い方", showSettings(VoiceSettingsSection::help)),
        row("はじめかたの案内…", [] { OnboardingWindowController::shared().show(OnboardingStep::welcome); }),
        row("アップデートを確認…", [] { Updater::shared().check(true); }),
        separator(),
        row(
            "VESKARO Voiceを終了", [] { platform::application().terminate(); }, "q"),
    };
    built->willOpen = [changing] { menuWillOpen(changing); };
    platform::statusItem().setMenu(built);
}

void StatusMenu::menuWillOpen(const ChangingRows& rows)
{
    bool trusted = InputAccess::isAccessibilityTrusted(false);
    rows.accessibilityMenuItem->title = trusted
        ? "アクセシビリティ許可：OK"
        : "⚠️ アクセシビリティ許可が必要です（クリックで設定）";
    KeyBindings stored = ConfigStore::keyBindings();
    bool needed = !trusted && stored.needsMonitor();
    rows.recordKeyNoticeItem->title = needed
        ? "⚠️ 設定したキーで話すには許可が必要です（今は ⌃⌥D で使えます）"
        : "";
    rows.recordKeyNoticeItem->hidden = !needed;
    if (stored.usesFn())
        rows.globeKeyMenuItem->title = KeyboardSettings::globeKeyDoesNothing()
            ? "🌐キーの設定：OK（「何もしない」）"
            : "⚠️ 🌐キーの設定を開く…（「🌐キーを押して」→「何もしない」に）";
    rows.vocabMenuItem->title = vocabMenuTitle();
}

std::string StatusMenu::vocabMenuTitle()
{
    std::size_t count = VocabParser::parse(ConfigStore::vocabText()).size();
    if (count == 0)
        return "単語登録…";
    return "単語登録…（" + std::to_string(count) + "語）";
}

} // namespace veskaro
