// Alerts show outside text (release notes, a server's message) as plain text, the informative text too.
#include "platform/linux/QtApplication.h"
#include "support/UiTest.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(Alert, InformativeTextIsPlainAndTheChosenButtonIsAnswered)
{
    veskaro::platform::linux_impl::QtApplication application;
    Qt::TextFormat informativeFormat = Qt::AutoText;
    QString informative;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        auto* label = box->findChild<QLabel*>("qt_msgbox_informativelabel");
        ASSERT_TRUE(label);
        informativeFormat = label->textFormat();
        informative = label->text();
        for (QAbstractButton* button : box->buttons())
            if (button->text() == "あとで")
                button->click();
    });
    int chosen = application.runModalAlert(
        "VESKARO Voice の新しい版（1.0.1）があります", "<b>速く</b>なりました", { "入れ替える", "あとで" });
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(informativeFormat, Qt::PlainText);
    EXPECT_EQ(informative, "<b>速く</b>なりました");
}

} // namespace

int main(int argc, char** argv) { return veskaro::test::runUiTests(argc, argv); }
