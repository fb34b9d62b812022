#include "lastresult/LastTextWidget.h"
#include "support/UiTest.h"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <algorithm>

namespace veskaro {
namespace {

using test::render;
using test::shownTexts;

const QSize windowSize(580, 520);

QTextEdit* byAccessibleName(const QWidget& widget, const QString& name)
{
    for (auto* edit : widget.findChildren<QTextEdit*>())
        if (edit->accessibleName() == name)
            return edit;
    return nullptr;
}

TEST(LastTextWindow, ShowsStatusDetailTextAndHint)
{
    LastTextView view { "明日の会議は10時からです。", true, "入力しました", "経路: AX書き込み／確認: 読み戻し一致" };
    LastTextWidget widget(view, view.pasteHint(true, "⌃⌘V"));
    const QImage image = render(widget, windowSize, "last-result-text");

    const QStringList texts = shownTexts(widget);
    for (const char* expected :
        { "直前の結果", "状態", "詳細", "認識した文章", "入力先にカーソルを置き、⌃⌘V を押すと入力できます。",
            "明日の会議は10時からです。", "この起動中だけ保持します", "閉じる" })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(texts.contains(QString::fromUtf8("表示できる文章がありません")));

    ASSERT_NE(byAccessibleName(widget, QString::fromUtf8("直前の状態：入力しました")), nullptr);
    ASSERT_NE(byAccessibleName(widget, QString::fromUtf8("結果の詳細：経路: AX書き込み／確認: 読み戻し一致")), nullptr);

    // Light scheme whatever the desktop: the grey backdrop and the white boxes.
    EXPECT_EQ(image.pixelColor(4, 4), QColor(250, 250, 250));
    EXPECT_TRUE(test::regionHasColour(image, QRect(30, 70, 500, 20), Qt::white, 0));
}

TEST(LastTextWindow, NoticeInPlaceOfBlankTextAndNoDetailParts)
{
    for (std::optional<std::string> text : { std::optional<std::string>(), std::optional<std::string>(" \n\u3000") }) {
        LastTextView view { text, true, "", "  " };
        LastTextWidget widget(view, std::nullopt);
        render(widget, windowSize, "last-result-notice");
        const QStringList texts = shownTexts(widget);
        EXPECT_TRUE(texts.contains(QString::fromUtf8("表示できる文章がありません")));
        EXPECT_TRUE(texts.contains(QString::fromUtf8("上の状態と詳細をご確認ください。")));
        EXPECT_TRUE(texts.contains(QString::fromUtf8("状態の記録はまだありません")));
        EXPECT_FALSE(texts.contains(QString::fromUtf8("認識した文章")));
        EXPECT_FALSE(texts.contains(QString::fromUtf8("詳細")));
        const auto frames = widget.findChildren<QFrame*>();
        EXPECT_TRUE(std::none_of(
            frames.begin(), frames.end(), [](QFrame* frame) { return frame->frameShape() == QFrame::HLine; }));
    }
}

TEST(LastTextWindow, ServerAndRecognisedTextsAreNeverMarkup)
{
    const std::string markup = "<b>太字</b> &amp; <a href=\"x\">link</a>";
    LastTextView view { markup, false, "<i>状態</i>", "<h1>詳細</h1>" };
    LastTextWidget widget(view, std::nullopt);
    render(widget, windowSize, "last-result-markup");
    const QStringList texts = shownTexts(widget);
    for (const std::string& shown : { markup, std::string("<i>状態</i>"), std::string("<h1>詳細</h1>") })
        EXPECT_TRUE(texts.contains(QString::fromStdString(shown))) << shown;
    for (auto* label : widget.findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
}

TEST(LastTextWindow, CloseButtonRunsTheCloseCallback)
{
    int closed = 0;
    LastTextView view { "文章", false, "入力しました", std::nullopt, [&closed] { ++closed; } };
    LastTextWidget widget(view, std::nullopt);
    for (auto* button : widget.findChildren<QPushButton*>())
        if (button->text() == QString::fromUtf8("閉じる"))
            button->click();
    EXPECT_EQ(closed, 1);
}

} // namespace
} // namespace veskaro

int main(int argc, char** argv) { return veskaro::test::runUiTests(argc, argv); }
