#include "insertion/DirectTextInput.h"

#include "insertion/DirectInputOperation.h"
#include "insertion/DirectUtf16.h"
#include "platform/Dispatch.h"

#include <algorithm>
#include <cctype>

namespace veskaro {

using platform::AXRange;
using platform::AXUIElement;

namespace {

struct EngineState {
    std::shared_ptr<DirectInputAccess> access;
    std::shared_ptr<DirectInputPasteboardAccess> pasteboard;
    std::string lastCaptureFailure;
    std::optional<std::string> lastOperationDiagnostic;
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

} // namespace

namespace DirectTextInput {

DirectInputAccess& access()
{
    if (!state().access)
        state().access
            = std::make_shared<DirectInputLiveAccess>([]() -> DirectInputPasteboardAccess& { return pasteboard(); });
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

void resetState()
{
    state() = EngineState {};
    resetPasteState();
}

const std::string& lastCaptureFailure() { return state().lastCaptureFailure; }
const std::optional<std::string>& lastOperationDiagnostic() { return state().lastOperationDiagnostic; }
void setLastOperationDiagnostic(std::optional<std::string> line) { state().lastOperationDiagnostic = std::move(line); }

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

std::optional<AXRange> range(const AXUIElement& element) { return selectedTextRange(access(), element); }

void insert(std::string text, DirectInputTarget target, std::function<void(DirectInputOutcome)> completion,
    DirectLineBreaks lineBreaks)
{
    auto run = [text = std::move(text), target = std::move(target), completion = std::move(completion),
                   lineBreaks]() mutable {
        auto operation = std::make_shared<DirectInputOperation>(
            utf16::fromUtf8(text), std::move(target), std::move(completion), lineBreaks);
        operation->start();
    };
    if (platform::isMainThread())
        run();
    else
        platform::mainQueue().async(std::move(run));
}

} // namespace DirectTextInput

} // namespace veskaro
