#include "settings/VoiceSettingsButtons.h"
#include "settings/VoiceSettingsCard.h"
#include "settings/VoiceSettingsKeycap.h"
#include "settings/VoiceSettingsMark.h"
#include "settings/VoiceSettingsPermissionBadge.h"
#include "settings/VoiceSettingsRow.h"
#include "settings/VoiceSettingsSwitch.h"
#include "settings/VoiceSettingsTheme.h"
#include "support/UiTest.h"
#include "ui/Symbols.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace veskaro {
namespace {

using test::regionHasColour;
using test::render;

QString u8(const char* text) { return QString::fromUtf8(text); }

QAccessibleInterface* accessible(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

TEST(SettingsComponents, KeycapIsAtLeast39By26AndGrowsWithItsName)
{
    for (auto [name, wider] : { std::pair { "fn", false }, std::pair { "左⌃+左⌥+左⇧", true } }) {
        VoiceSettingsKeycap cap(u8(name));
        const QSize size = cap.sizeHint();
        EXPECT_GE(size.width(), 39) << name;
        EXPECT_EQ(size.height(), 26) << name;
        EXPECT_EQ(size.width() > 39, wider) << name;
        const QImage image = render(cap, size, std::string("keycap-") + (wider ? "long" : "short"));
        // The light cap inside its outline.
        EXPECT_TRUE(regionHasColour(image, QRect(2, 2, 3, 3), QColor(250, 250, 250), 2));
        EXPECT_EQ(accessible(&cap)->text(QAccessible::Name), u8(name)) << "read as its text";
    }
}

TEST(SettingsComponents, RowsKeepTheirMinimumHeightAndWrapLongSubtitles)
{
    QWidget frame;
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* plain = new VoiceSettingsRow(u8("言語"), std::nullopt, new QLabel(u8("日本語")));
    auto* wrapped = new VoiceSettingsRow(u8("はじめかたの案内"),
        u8("許可・キーの使い方・入力の練習を、動く見本と一緒にもう一度確かめられます。許可・キーの使い方・入力の"
           "練習を、動く見本と一緒にもう一度確かめられます。"),
        new VoiceSettingsSubtleButton(u8("案内を開く")));
    auto* key = new VoiceSettingsKeyRow("mic", u8("音声入力（押している間）"), u8("右⌘"), nullptr);
    layout->addWidget(plain);
    layout->addWidget(wrapped);
    layout->addWidget(key);
    layout->addStretch(1);
    render(frame, { 360, 400 }, "rows");

    EXPECT_EQ(plain->height(), 55);
    EXPECT_FALSE(plain->subtitleLabel()->isVisible()) << "no empty second line";
    EXPECT_GT(wrapped->height(), 55) << "the subtitle wraps instead of being cut";
    EXPECT_EQ(key->height(), 50);
    EXPECT_EQ(accessible(key->keycap())->text(QAccessible::Name), u8("キー：右⌘"));
    key->setKeys(u8("fn"));
    EXPECT_EQ(accessible(key->keycap())->text(QAccessible::Name), u8("キー：fn"));
    // The symbol is decoration: nothing for a screen reader.
    for (QLabel* label : key->findChildren<QLabel*>()) {
        if (label == key->keycap() || label->text() != ui::symbolGlyph("mic"))
            continue;
        EXPECT_TRUE(accessible(label)->state().invisible);
        EXPECT_TRUE(accessible(label)->text(QAccessible::Name).isEmpty());
    }
}

TEST(SettingsComponents, SwitchIsACheckBoxNamedByItsRowThatShowsWhatItsOwnerReports)
{
    VoiceSettingsSwitch toggle(u8("フローティングバー"));
    std::vector<bool> asked;
    toggle.onToggle = [&](bool on) { asked.push_back(on); };
    toggle.setState(true);
    EXPECT_TRUE(asked.empty()) << "a state set by the owner asks nobody";
    QAccessibleInterface* face = accessible(&toggle);
    EXPECT_EQ(face->role(), QAccessible::CheckBox);
    EXPECT_EQ(face->text(QAccessible::Name), u8("フローティングバー"));
    EXPECT_TRUE(face->state().checked);

    const QImage on = render(toggle, toggle.sizeHint(), "switch-on");
    EXPECT_TRUE(regionHasColour(on, QRect(3, 7, 4, 4), VoiceSettingsTheme::ink(), 3)) << "ink track when on";
    toggle.click();
    ASSERT_EQ(asked, std::vector<bool> { false });
    toggle.setState(true); // the owner could not turn it off
    EXPECT_TRUE(toggle.isChecked());
    face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(asked, (std::vector<bool> { false, false })) << "assistive technology asks the owner too";
}

TEST(SettingsComponents, ButtonsDrawTheirPressedFills)
{
    // What lies under a fill of `colour` at `alpha`, over the backdrop `under`.
    const auto over = [](QColor colour, float alpha, QColor under) {
        return QColor::fromRgbF(colour.redF() * alpha + under.redF() * (1 - alpha),
            colour.greenF() * alpha + under.greenF() * (1 - alpha),
            colour.blueF() * alpha + under.blueF() * (1 - alpha));
    };
    struct Case {
        QPushButton* button;
        QColor fill;
        float pressedAlpha; // the pressed fill: `pressedFill` at this opacity over what lies beneath
        QColor pressedFill;
        int minimumHeight;
    };
    VoiceSettingsSubtleButton subtle(u8("初期設定に戻す"));
    VoiceSettingsPrimaryButton primary(u8("単語を追加"), "plus");
    const QColor blue = VoiceSettingsTheme::blue();
    for (const Case& c :
        { Case { &subtle, Qt::white, 0.08f, Qt::black, 28 }, Case { &primary, blue, 0.65f, blue, 34 } }) {
        SCOPED_TRACE(c.button->text().toStdString());
        EXPECT_EQ(c.button->sizeHint().height(), c.minimumHeight);
        const QSize size = c.button->sizeHint();
        const QRect middle(size.width() / 2 - 30, 3, 4, 3);
        const QImage normal = render(*c.button, size, "button");
        const QColor backdrop = normal.pixelColor(0, 0);
        EXPECT_TRUE(regionHasColour(normal, middle, c.fill, 3));
        c.button->setDown(true);
        const QColor pressed = over(c.pressedFill, c.pressedAlpha, backdrop);
        EXPECT_TRUE(regionHasColour(render(*c.button, size, "button-pressed"), middle, pressed, 4));
        c.button->setDown(false);
        // A disabled button keeps its look: the style does not read the enabled state.
        c.button->setEnabled(false);
        EXPECT_TRUE(regionHasColour(render(*c.button, size, "button-disabled"), middle, c.fill, 3));
    }
}

TEST(SettingsComponents, PermissionBadgeSwitchesWordAndMark)
{
    VoiceSettingsPermissionBadge badge(false);
    EXPECT_EQ(test::shownTexts(badge).back(), u8("未許可"));
    badge.setGranted(true);
    EXPECT_EQ(test::shownTexts(badge).back(), u8("許可済み"));
    EXPECT_TRUE(test::shownTexts(badge).contains(ui::symbolGlyph("checkmark.circle.fill")));
}

TEST(SettingsComponents, CardsSpanTheirContainerAndSeparatorsAreInset)
{
    QWidget frame;
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(10, 10, 10, 10);
    auto* card = new VoiceSettingsCard;
    auto* separator = new VoiceSettingsSeparator;
    card->add(new VoiceSettingsRow(u8("マイク"), u8("システムの既定"), nullptr));
    card->add(separator);
    card->add(new VoiceSettingsRow(u8("言語"), std::nullopt, nullptr));
    layout->addWidget(card);
    layout->addStretch(1);
    const QImage image = render(frame, { 400, 200 }, "card");
    EXPECT_EQ(card->width(), 380);
    EXPECT_EQ(separator->width(), 380);
    const int rule = card->y() + separator->y();
    EXPECT_TRUE(regionHasColour(image, QRect(10 + 17, rule, 2, 1), QColor(234, 234, 234), 4)) << "the hairline";
    EXPECT_FALSE(regionHasColour(image, QRect(10 + 4, rule, 8, 1), QColor(234, 234, 234), 4)) << "inset 16";
}

TEST(SettingsComponents, MarkFillsItsFrameAndIsHiddenFromScreenReaders)
{
    VoiceSettingsMark mark;
    const QImage image = render(mark, { 27, 27 }, "mark");
    EXPECT_NE(image.pixelColor(13, 20), image.pixelColor(0, 0)) << "the mark is drawn";
    EXPECT_TRUE(accessible(&mark)->state().invisible);
    EXPECT_FALSE(VoiceSettingsMark::icon().isNull());
}

TEST(SettingsComponents, EverySymbolHasAGlyphInTheIconFont)
{
    const QFontMetrics metrics(ui::symbolFont(13));
    for (const char* name : { "slider.horizontal.3", "character.book.closed", "text.alignleft", "questionmark.circle",
             "mic", "hand.raised.slash", "doc.on.clipboard", "xmark.circle", "xmark.circle.fill", "pencil", "ellipsis",
             "checkmark.circle.fill", "exclamationmark.circle", "magnifyingglass", "plus", "trash", "waveform",
             "cursorarrow.click", "text.cursor", "arrow.right" }) {
        const QString glyph = ui::symbolGlyph(name);
        ASSERT_FALSE(glyph.isEmpty()) << name;
        EXPECT_TRUE(metrics.inFont(glyph.at(0))) << name;
    }
}

} // namespace
} // namespace veskaro

int main(int argc, char** argv) { return veskaro::test::runUiTests(argc, argv); }
