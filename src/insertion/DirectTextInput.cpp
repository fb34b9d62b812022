#include "insertion/DirectTextInput.h"

#include "insertion/DirectUtf16.h"
#include "platform/Dispatch.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace veskaro {

using platform::AXRange;
using platform::AXUIElement;

namespace {

struct EngineState {
    std::shared_ptr<DirectInputAccess> access;
    std::shared_ptr<DirectInputPasteboardAccess> pasteboard;
    std::string lastCaptureFailure;
    std::optional<std::string> lastOperationDiagnostic;
    std::shared_ptr<DirectPendingPasteboardRestore> pendingRestore;
    std::optional<DirectUnrestoredClipboard> unrestored;
    std::function<void(const DirectUnrestoredClipboard&)> unrestoredHandler;
};

EngineState& state()
{
    static EngineState engine;
    return engine;
}

const std::vector<std::string> textRoles { "AXTextField", "AXTextArea", "AXComboBox", "AXSearchField" };
const std::vector<std::string> nonTextRoles { "AXButton", "AXMenuItem", "AXCheckBox", "AXRadioButton", "AXSlider",
    "AXStaticText" };

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

std::optional<std::string> readString(const AXUIElement& element, const std::string& attribute)
{
    auto value = DirectTextInput::access().read(element, attribute);
    if (const auto* text = value ? std::get_if<std::string>(&*value) : nullptr)
        return *text;
    return std::nullopt;
}

std::optional<bool> readBool(const AXUIElement& element, const std::string& attribute)
{
    auto value = DirectTextInput::access().read(element, attribute);
    if (const auto* flag = value ? std::get_if<bool>(&*value) : nullptr)
        return *flag;
    return std::nullopt;
}

bool hasAttribute(const AXUIElement& element, const std::string& attribute)
{
    return DirectTextInput::access().read(element, attribute).has_value();
}

std::string lowercased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

template <class Result> Result onMain(const std::function<Result()>& work)
{
    if (platform::isMainThread())
        return work();
    Result result {};
    platform::mainQueue().sync([&] { result = work(); });
    return result;
}

using DirectTextInput::readText;

std::optional<DirectInputTarget> refuse(std::string message)
{
    state().lastCaptureFailure = std::move(message);
    return std::nullopt;
}

std::optional<DirectInputTarget> capture()
{
    auto& access = DirectTextInput::access();
    state().lastCaptureFailure.clear();
    if (!access.trusted())
        return refuse("アクセシビリティが未許可です。");
    if (access.secureInput())
        return refuse("保護されたキー入力が有効です。");
    auto pid = access.frontmostPID();
    if (!pid)
        return refuse("前面のアプリを取得できません。");
    if (*pid == access.ownPID())
        return refuse("VESKARO Voice自身が前面にあります。");
    AXUIElement element = access.focusedElement(*pid);
    if (!element) {
        std::string diagnostic = access.focusDiagnostic();
        return refuse(diagnostic.empty() ? "AXFocusedUIElementを取得できません。" : diagnostic);
    }
    if (readString(element, "AXSubrole") == "AXSecureTextField" || readString(element, "AXRole") == "AXSecureTextField")
        return refuse("保護された入力欄です。");
    if (readBool(element, "AXContainsProtectedContent") == true)
        return refuse("保護された入力欄です。");
    if (readBool(element, "AXEnabled") == false)
        return refuse("入力欄が無効になっています。");

    auto role = readString(element, "AXRole");
    auto selection = DirectTextInput::range(element);
    if (role && contains(nonTextRoles, *role))
        return refuse("フォーカス先は文字の入力欄ではありません（" + *role + "）。");
    bool chromeNode = hasAttribute(element, "ChromeAXNodeId");
    if (chromeNode && role == "AXWebArea" && !hasAttribute(element, "AXEditableAncestor"))
        return refuse("入力欄が選ばれていません（AXWebArea）。入力したい欄をクリックしてください。");
    if ((!role || !contains(textRoles, *role)) && !selection && !access.isSettable(element, "AXSelectedText"))
        return refuse("入力できるテキスト要素を確認できません（role: " + role.value_or("取得不可") + "）。");

    DirectInputTarget target;
    target.pid = *pid;
    target.element = element;
    target.selection = selection;
    target.value = readText(element, "AXValue");
    target.selectedText = readText(element, "AXSelectedText");
    auto bundle = access.bundleIdentifier(*pid);
    bool manual = bundle && DirectInputFocusResolver::manualAccessibilityBundles().contains(lowercased(*bundle));
    target.strategy
        = chromeNode || manual ? DirectInputStrategy::automaticPaste : DirectInputStrategy::selectedTextFirst;
    return target;
}

void schedulePoll(const std::shared_ptr<DirectPendingPasteboardRestore>& restore)
{
    platform::mainQueue().asyncAfter(
        pendingRestorePollInterval, [restore] { DirectTextInput::pollPendingPasteboardRestore(restore); });
}

void writeBack(const std::shared_ptr<DirectPendingPasteboardRestore>& restore, bool lastChance)
{
    using Kind = DirectPasteboardWriteResult::Kind;
    auto& board = *restore->pasteboard;
    auto result = board.replaceItems(restore->originalItems, restore->ownership.changeCount);
    switch (result.kind) {
    case Kind::written:
        DirectTextInput::updatePendingDiagnostic(restore, "遅延復元済");
        DirectTextInput::dropPendingPasteboardRestore();
        return;
    case Kind::changed:
        DirectTextInput::abandonPendingRestore(restore, "別変更を保持");
        return;
    case Kind::mismatch:
        restore->ownership = result.ownership;
        break;
    case Kind::unverifiable:
        restore->ownership = { board.changeCount(), {} };
        break;
    case Kind::failedBeforeWrite:
        break;
    }
    restore->restoreFailed = true;
    if (lastChance) {
        DirectTextInput::abandonPendingRestore(restore, "遅延復元失敗");
        return;
    }
    DirectTextInput::updatePendingDiagnostic(restore, "遅延復元失敗");
    schedulePoll(restore);
}

} // namespace

namespace DirectTextInput {

DirectInputAccess& access()
{
    if (!state().access)
        state().access = std::make_shared<DirectInputLiveAccess>();
    return *state().access;
}

std::shared_ptr<DirectInputPasteboardAccess> sharedPasteboard()
{
    if (!state().pasteboard)
        state().pasteboard = std::make_shared<DirectInputLivePasteboard>();
    return state().pasteboard;
}

DirectInputPasteboardAccess& pasteboard() { return *sharedPasteboard(); }

void setAccess(std::shared_ptr<DirectInputAccess> replacement) { state().access = std::move(replacement); }
void setPasteboard(std::shared_ptr<DirectInputPasteboardAccess> replacement)
{
    state().pasteboard = std::move(replacement);
}

void resetState() { state() = EngineState {}; }

const std::string& lastCaptureFailure() { return state().lastCaptureFailure; }
const std::optional<std::string>& lastOperationDiagnostic() { return state().lastOperationDiagnostic; }
void setLastOperationDiagnostic(std::optional<std::string> line) { state().lastOperationDiagnostic = std::move(line); }
const std::shared_ptr<DirectPendingPasteboardRestore>& pendingPasteboardRestore() { return state().pendingRestore; }

std::optional<DirectInputTarget> captureTarget()
{
    return onMain<std::optional<DirectInputTarget>>([] { return capture(); });
}

bool isCurrent(const DirectInputTarget& target, bool checkSelection)
{
    return onMain<bool>([&] {
        auto fresh = capture();
        if (!fresh)
            return false;
        if (fresh->pid != target.pid) {
            state().lastCaptureFailure = "前面のアプリが入力開始時と変わりました。";
            return false;
        }
        if (!target.element || !fresh->element || !(target.element == fresh->element)) {
            state().lastCaptureFailure = "入力欄が入力開始時と変わりました。";
            return false;
        }
        if (checkSelection && target.selection && fresh->selection != target.selection) {
            state().lastCaptureFailure = "カーソル位置または選択範囲が入力開始時と変わりました。";
            return false;
        }
        return true;
    });
}

std::optional<std::u16string> readText(const AXUIElement& element, const std::string& attribute)
{
    auto text = readString(element, attribute);
    return text ? std::optional(utf16::fromUtf8(*text)) : std::nullopt;
}

std::optional<AXRange> range(const AXUIElement& element)
{
    auto value = access().read(element, "AXSelectedTextRange");
    const auto* found = value ? std::get_if<AXRange>(&*value) : nullptr;
    if (!found || found->location < 0 || found->length < 0)
        return std::nullopt;
    return *found;
}

const std::optional<DirectUnrestoredClipboard>& unrestoredClipboard() { return state().unrestored; }

void setUnrestoredClipboardHandler(std::function<void(const DirectUnrestoredClipboard&)> handler)
{
    state().unrestoredHandler = std::move(handler);
}

void keepUnrestored(std::vector<DirectPasteboardItem> items, std::optional<std::string> diagnostic)
{
    DirectUnrestoredClipboard kept { std::move(items), std::nullopt, std::move(diagnostic) };
    for (const auto& item : kept.items)
        for (const auto& representation : item.representations)
            if (!kept.plainText && representation.type == platform::pasteboardTypeString)
                kept.plainText = std::string(representation.data.begin(), representation.data.end());
    state().unrestored = kept;
    if (state().unrestoredHandler)
        state().unrestoredHandler(kept);
}

void deferPasteboardRestore(std::shared_ptr<DirectPendingPasteboardRestore> restore)
{
    // Only one restore can be pending; an older one's content must not vanish with it.
    if (state().pendingRestore && state().pendingRestore != restore)
        keepUnrestored(state().pendingRestore->originalItems, state().pendingRestore->diagnostic);
    state().pendingRestore = restore;
    schedulePoll(restore);
}

void dropPendingPasteboardRestore() { state().pendingRestore.reset(); }

void abandonPendingRestore(const std::shared_ptr<DirectPendingPasteboardRestore>& restore, const std::string& status)
{
    updatePendingDiagnostic(restore, status);
    keepUnrestored(restore->originalItems, restore->diagnostic);
    if (state().pendingRestore == restore)
        dropPendingPasteboardRestore();
}

void updatePendingDiagnostic(const std::shared_ptr<DirectPendingPasteboardRestore>& restore, const std::string& status)
{
    auto& line = state().lastOperationDiagnostic;
    if (!restore->diagnostic || !line || *line != *restore->diagnostic)
        return;
    static const std::regex field("clipboard=[^ /]+");
    *line = std::regex_replace(*line, field, "clipboard=" + status);
    restore->diagnostic = *line;
}

void pollPendingPasteboardRestore(const std::shared_ptr<DirectPendingPasteboardRestore>& restore)
{
    if (state().pendingRestore != restore)
        return;
    auto& board = *restore->pasteboard;
    bool lastChance = platform::uptime() - restore->heldSince >= pendingRestoreLimit;
    if (restore->restoreFailed) {
        if (board.changeCount() != restore->ownership.changeCount)
            DirectTextInput::abandonPendingRestore(restore, "別変更を保持");
        else
            writeBack(restore, lastChance);
        return;
    }
    switch (board.ownershipState(restore->ownership)) {
    case DirectPasteboardOwnershipState::changed:
        DirectTextInput::abandonPendingRestore(restore, "別変更を保持");
        return;
    case DirectPasteboardOwnershipState::unreadable:
        if (lastChance)
            DirectTextInput::abandonPendingRestore(restore, "遅延復元失敗");
        else
            schedulePoll(restore);
        return;
    case DirectPasteboardOwnershipState::owned:
        break;
    }
    auto value = readText(restore->element, "AXValue");
    auto selection = range(restore->element);
    std::u16string payload = restore->payload;
    bool shows = value && insertionContentRest(*value, restore->originalValue, restore->selection, payload)
        && (*value != restore->originalValue
            || (selection && selection->length == 0
                && selection->location == restore->selection.location + utf16::length(payload)));
    // Past the limit the paste key is long gone: the user's clipboard matters more than a late paste.
    if (!shows && !lastChance) {
        schedulePoll(restore);
        return;
    }
    writeBack(restore, lastChance);
}

} // namespace DirectTextInput

} // namespace veskaro
