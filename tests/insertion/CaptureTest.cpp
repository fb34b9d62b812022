#include "InsertionFixture.h"

namespace veskaro::test {
namespace {

using platform::AXError;

class CaptureTest : public InsertionTest { };

// Each condition also holds in every row below it, so the row's message proves the order.
TEST_F(CaptureTest, RefusalsComeInOrderAndTheFirstFailingConditionDecides)
{
    struct Step {
        const char* message;
        std::function<void(FakeDesktop&, FakeElement&)> apply;
    };
    const std::vector<Step> steps {
        { "アクセシビリティが未許可です。", [](FakeDesktop& d, FakeElement&) { d.accessibility.trusted = false; } },
        { "保護されたキー入力が有効です。", [](FakeDesktop& d, FakeElement&) { d.secureInput.enabled = true; } },
        { "前面のアプリを取得できません。", [](FakeDesktop& d, FakeElement&) { d.workspace.frontmost.reset(); } },
        { "VESKARO Voice自身が前面にあります。", [](FakeDesktop& d, FakeElement&) { d.workspace.ownPid = 42; } },
        { "app.AXFocusedUIElement: noValue(-25212) / system.AXFocusedUIElement.pid: 別のアプリ",
            [](FakeDesktop& d, FakeElement&) {
                d.accessibility.application(42)->readErrors["AXFocusedUIElement"] = AXError::noValue;
                d.accessibility.systemWide->attributes["AXFocusedUIElement"] = d.accessibility.addField(7)->ref();
            } },
        { "保護された入力欄です。",
            [](FakeDesktop&, FakeElement& f) { f.attributes["AXSubrole"] = "AXSecureTextField"; } },
        { "保護された入力欄です。",
            [](FakeDesktop&, FakeElement& f) { f.attributes["AXContainsProtectedContent"] = true; } },
        { "入力欄が無効になっています。", [](FakeDesktop&, FakeElement& f) { f.attributes["AXEnabled"] = false; } },
        { "フォーカス先は文字の入力欄ではありません（AXButton）。",
            [](FakeDesktop&, FakeElement& f) { f.attributes["AXRole"] = "AXButton"; } },
        { "入力欄が選ばれていません（AXWebArea）。入力したい欄をクリックしてください。",
            [](FakeDesktop&, FakeElement& f) {
                f.attributes["AXRole"] = "AXWebArea";
                f.attributes["ChromeAXNodeId"] = "17";
            } },
        { "入力できるテキスト要素を確認できません（role: AXWebArea）。",
            [](FakeDesktop&, FakeElement& f) {
                f.attributes["AXRole"] = "AXWebArea";
                f.readErrors["AXSelectedTextRange"] = AXError::noValue;
                f.settable.erase("AXSelectedText");
            } },
    };
    for (std::size_t row = 0; row < steps.size(); ++row) {
        SCOPED_TRACE(steps[row].message);
        DirectTextInput::resetState();
        desktop.accessibility.trusted = true;
        desktop.secureInput.enabled = false;
        desktop.workspace.ownPid = 1;
        auto f = field(u"abc", { 3, 0 });
        desktop.accessibility.application(42)->readErrors.clear();
        // Later rows first, so that a later web-area row does not undo an earlier role.
        for (std::size_t later = steps.size(); later-- > row;)
            steps[later].apply(desktop, *f);
        EXPECT_FALSE(DirectTextInput::captureTarget());
        EXPECT_EQ(DirectTextInput::lastCaptureFailure(), steps[row].message);
    }
}

TEST_F(CaptureTest, OwnProcessInFrontIsRefusedBeforeAnyCallOnTheElement)
{
    auto f = field();
    desktop.workspace.ownPid = 42;
    EXPECT_FALSE(DirectTextInput::captureTarget());
    EXPECT_EQ(desktop.accessibility.application(42)->messagingTimeout, 0);
}

TEST_F(CaptureTest, FocusFailuresNameEachSource)
{
    struct Case {
        std::function<void(FakeAccessibility&)> apply;
        std::string diagnostic;
    };
    const Case cases[] = {
        { [](FakeAccessibility& ax) {
             ax.application(42)->attributes["AXFocusedUIElement"] = std::string("not an element");
             ax.systemWide->readErrors["AXFocusedUIElement"] = AXError::cannotComplete;
         },
            "app.AXFocusedUIElement: illegalArgument(-25201) / system.AXFocusedUIElement: cannotComplete(-25204)" },
        { [](FakeAccessibility& ax) { ax.focused(42)->pidError = AXError::invalidUIElement; },
            "app.AXFocusedUIElement.pid: invalidUIElement(-25202) / system.AXFocusedUIElement.pid: "
            "invalidUIElement(-25202)" },
        { [](FakeAccessibility& ax) {
             ax.application(42)->readErrors["AXFocusedUIElement"] = static_cast<AXError>(-25299);
             ax.systemWide->attributes.erase("AXFocusedUIElement");
         },
            "app.AXFocusedUIElement: AXError(-25299) / system.AXFocusedUIElement: attributeUnsupported(-25205)" },
    };
    for (const auto& c : cases) {
        DirectTextInput::resetState();
        field();
        desktop.accessibility.application(42)->readErrors.clear();
        desktop.accessibility.systemWide->readErrors.clear();
        c.apply(desktop.accessibility);
        EXPECT_FALSE(DirectTextInput::captureTarget());
        EXPECT_EQ(DirectTextInput::lastCaptureFailure(), c.diagnostic);
    }
}

TEST_F(CaptureTest, SystemWideFocusIsUsedWhenTheApplicationDoesNotAnswer)
{
    auto f = field(u"abc", { 1, 0 });
    desktop.accessibility.application(42)->readErrors["AXFocusedUIElement"] = AXError::cannotComplete;
    auto target = DirectTextInput::captureTarget();
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->element == f->ref());
    EXPECT_EQ(target->value, u"abc");
    EXPECT_EQ(target->selection, (platform::AXRange { 1, 0 }));
    EXPECT_EQ(f->messagingTimeout, 0.3);
    EXPECT_EQ(desktop.accessibility.systemWide->messagingTimeout, 0.3);
    EXPECT_EQ(desktop.accessibility.application(42)->messagingTimeout, 0.3);
}

TEST_F(CaptureTest, StrategyFollowsChromeNodesAndListedApplications)
{
    struct Case {
        std::string bundle;
        std::string role;
        bool chromeNode;
        DirectInputStrategy strategy;
    };
    const Case cases[] = {
        { "org.example.editor", "AXTextArea", false, DirectInputStrategy::selectedTextFirst },
        // Neither list, but it reports a selection.
        { "org.example.editor", "AXGroup", false, DirectInputStrategy::selectedTextFirst },
        { "org.example.editor", "AXTextArea", true, DirectInputStrategy::automaticPaste },
        { "Com.Google.Chrome", "AXTextArea", false, DirectInputStrategy::automaticPaste },
        { "notion.id", "AXTextField", false, DirectInputStrategy::automaticPaste },
    };
    for (const auto& c : cases) {
        DirectTextInput::resetState();
        auto f = field(u"", { 0, 0 }, c.bundle);
        f->attributes["AXRole"] = c.role;
        if (c.chromeNode)
            f->attributes["ChromeAXNodeId"] = 3.0;
        auto target = DirectTextInput::captureTarget();
        ASSERT_TRUE(target) << DirectTextInput::lastCaptureFailure();
        EXPECT_EQ(target->strategy, c.strategy) << c.bundle << " " << c.role;
    }
}

TEST_F(CaptureTest, WebAreaWithEditableAncestorIsAccepted)
{
    auto f = field(u"", { 0, 0 }, "com.google.chrome");
    f->attributes["AXRole"] = "AXWebArea";
    f->attributes["ChromeAXNodeId"] = "9";
    f->attributes["AXEditableAncestor"] = f->ref();
    auto target = DirectTextInput::captureTarget();
    ASSERT_TRUE(target) << DirectTextInput::lastCaptureFailure();
    EXPECT_EQ(target->strategy, DirectInputStrategy::automaticPaste);
}

TEST_F(CaptureTest, ManualAccessibilityIsSetOncePerProcessWhileItSucceeds)
{
    field(u"", { 0, 0 }, "com.tinyspeck.slackmacgap");
    auto app = desktop.accessibility.application(42);
    app->writeErrors["AXManualAccessibility"] = AXError::cannotComplete;
    app->readErrors["AXFocusedUIElement"] = AXError::noValue;
    desktop.accessibility.systemWide->readErrors["AXFocusedUIElement"] = AXError::noValue;
    DirectTextInput::captureTarget();
    EXPECT_EQ(DirectTextInput::lastCaptureFailure(),
        "AXManualAccessibility: cannotComplete(-25204) / app.AXFocusedUIElement: noValue(-25212) / "
        "system.AXFocusedUIElement: noValue(-25212)");
    DirectTextInput::captureTarget();
    EXPECT_EQ(desktop.accessibility.setAttributeCalls("AXManualAccessibility"), 2);

    app->writeErrors.clear();
    app->readErrors.clear();
    desktop.accessibility.systemWide->readErrors.clear();
    EXPECT_TRUE(DirectTextInput::captureTarget());
    EXPECT_TRUE(DirectTextInput::captureTarget());
    EXPECT_EQ(desktop.accessibility.setAttributeCalls("AXManualAccessibility"), 3);
    EXPECT_EQ(app->attributes["AXManualAccessibility"], platform::AXAttributeValue(true));
}

TEST_F(CaptureTest, CurrencyComparesProcessElementAndOptionallyTheSelection)
{
    auto f = field(u"abc", { 1, 0 });
    auto target = *DirectTextInput::captureTarget();
    f->selection = { 2, 0 };
    EXPECT_TRUE(DirectTextInput::isCurrent(target, false));
    EXPECT_FALSE(DirectTextInput::isCurrent(target, true));
    EXPECT_EQ(DirectTextInput::lastCaptureFailure(), "カーソル位置または選択範囲が入力開始時と変わりました。");

    auto withoutSelection = target;
    withoutSelection.selection.reset();
    EXPECT_TRUE(DirectTextInput::isCurrent(withoutSelection, true));

    desktop.accessibility.addField(42);
    EXPECT_FALSE(DirectTextInput::isCurrent(target, false));
    EXPECT_EQ(DirectTextInput::lastCaptureFailure(), "入力欄が入力開始時と変わりました。");

    desktop.openField(43);
    EXPECT_FALSE(DirectTextInput::isCurrent(target, false));
    EXPECT_EQ(DirectTextInput::lastCaptureFailure(), "前面のアプリが入力開始時と変わりました。");
}

TEST_F(CaptureTest, SelectionMustBeARangeWithoutNegativeParts)
{
    auto f = field(u"abc", { 0, 0 });
    f->isText = false;
    for (auto value : std::vector<platform::AXAttributeValue> {
             platform::AXRange { -1, 0 }, platform::AXRange { 0, -2 }, std::string("0:0"), 3.0 }) {
        f->attributes["AXSelectedTextRange"] = value;
        EXPECT_FALSE(DirectTextInput::range(f->ref()));
    }
    f->attributes["AXSelectedTextRange"] = platform::AXRange { 2, 1 };
    EXPECT_EQ(DirectTextInput::range(f->ref()), (platform::AXRange { 2, 1 }));
}

} // namespace
} // namespace veskaro::test
