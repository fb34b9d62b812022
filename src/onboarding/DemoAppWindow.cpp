#include "onboarding/DemoAppWindow.h"

#include "onboarding/OnboardingText.h"
#include "settings/VoiceSettingsTheme.h"

#include <QTextLayout>

#include <cmath>

namespace veskaro {

namespace {

constexpr double caretWidth = 1.2;
constexpr double caretHeight = 15;
constexpr double caretBox = caretWidth + 2; // with its margins

// The platform's primary text colour: what another application's window writes in.
const QColor primaryText = black(0.85);

// Text wrapped into a width: its lines with their baselines from the block's top, and the block's size.
struct TextBlock {
    std::vector<std::pair<QString, double>> lines;
    double width = 0;
    double height = 0;
    // The last line's end and its band from the block's top: where the caret follows the text.
    double lastWidth = 0;
    double lastTop = 0;
    double lastHeight = 0;
};

// At most `lineLimit` lines (0: any); a cut text ends its last line with an ellipsis.
TextBlock wrap(const QString& text, const QFont& font, double width, int lineLimit = 0)
{
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    TextBlock block;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString piece = text.mid(line.textStart(), line.textLength());
        const bool last = lineLimit > 0 && int(block.lines.size()) + 1 == lineLimit;
        if (last && line.textStart() + line.textLength() < text.size())
            piece = metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
        block.lines.emplace_back(piece, block.height + metrics.ascent());
        block.lastWidth = std::ceil(metrics.horizontalAdvance(piece));
        block.lastTop = block.height;
        block.lastHeight = line.height();
        block.width = std::max(block.width, block.lastWidth);
        block.height += line.height();
        if (last)
            break;
    }
    layout.endLayout();
    return block;
}

void drawBlock(QPainter& painter, const TextBlock& block, QPointF topLeft)
{
    for (const auto& [line, baseline] : block.lines)
        painter.drawText(QPointF(topLeft.x(), topLeft.y() + baseline), line);
}

} // namespace

DemoAppWindow::DemoAppWindow(DemoScenario scenario, int typed, bool caretOn)
    : scenario_(scenario)
    , typed_(std::max(typed, 0))
    , caretOn_(caretOn)
{
}

QString DemoAppWindow::typedText() const
{
    return qtext(OnboardingText::leadingCharacters(sampleText(scenario_), std::size_t(typed_)));
}

void DemoAppWindow::paint(QPainter& painter, QPointF origin) const
{
    const QRectF frame(origin, QSizeF(width, height));
    static StageShadow shadow(black(0.1), 14, QPointF(0, 6));
    paintImitationWindow(painter, frame, shadow, black(0.08), [&] {
        painter.fillRect(frame, Qt::white);
        const QRectF titleBar(frame.left(), frame.top(), width, 28);
        painter.fillRect(titleBar, white(0.965));
        paintTrafficLights(painter, titleBar.left() + 12, titleBar.center().y(), 9, 6);
        painter.setFont(stageFont(11, QFont::DemiBold));
        painter.setPen(black(0.55));
        painter.drawText(titleBar, Qt::AlignCenter, isMail() ? QStringLiteral("メール") : QStringLiteral("チャット"));
        painter.fillRect(QRectF(frame.left(), titleBar.bottom(), width, 1), black(0.06));
        const QRectF body(frame.left(), titleBar.bottom() + 1, width, frame.bottom() - titleBar.bottom() - 1);
        if (isMail())
            paintMail(painter, body);
        else
            paintChat(painter, body);
    });
}

void DemoAppWindow::caret(QPainter& painter, double x, double centreY) const
{
    painter.fillRect(QRectF(x + 1, centreY - caretHeight / 2, caretWidth, caretHeight), black(caretOn_ ? 0.8 : 0));
}

void DemoAppWindow::paintChat(QPainter& painter, const QRectF& body) const
{
    const QFont text = stageFont(12);
    // The other person's message.
    const QPointF avatar(body.left() + 16 + 13, body.top() + 16 + 13);
    fillCircle(painter, avatar, 26, srgb(0.86, 0.90, 0.97));
    painter.setFont(stageFont(11, QFont::Medium));
    painter.setPen(black(0.6));
    painter.drawText(QRectF(avatar.x() - 13, avatar.y() - 13, 26, 26), Qt::AlignCenter, QStringLiteral("山"));
    const QString asked = qtext(question(scenario_).value_or(""));
    const double bubbleLeft = body.left() + 16 + 26 + 8;
    const TextBlock question = wrap(asked, text, body.right() - 16 - bubbleLeft - 24);
    const QRectF bubble(
        bubbleLeft, body.top() + 16, question.width + 24, std::max(question.height, QFontMetricsF(text).height()) + 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(0.94));
    painter.drawPath(roundedRect(bubble, 12));
    painter.setFont(text);
    painter.setPen(primaryText);
    drawBlock(painter, question, bubble.topLeft() + QPointF(12, 8));

    // The input field at the bottom.
    const QRectF field(body.left() + 16, body.bottom() - 14 - 40, body.width() - 32, 40);
    painter.setPen(QPen(VoiceSettingsTheme::blue(), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRect(field.adjusted(0.75, 0.75, -0.75, -0.75), 10));
    const double left = field.left() + 12;
    const double centre = field.center().y();
    painter.setFont(text);
    if (typed_ == 0) {
        caret(painter, left, centre);
        painter.setPen(black(0.3));
        painter.drawText(QRectF(left + caretBox, field.top(), field.width() - 24, field.height()),
            Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("メッセージを入力"));
        return;
    }
    const TextBlock typed = wrap(typedText(), text, field.width() - 24 - caretBox, 2);
    const double top = centre - typed.height / 2;
    painter.setPen(primaryText);
    drawBlock(painter, typed, QPointF(left, top));
    caret(painter, left + typed.lastWidth, top + typed.lastTop + typed.lastHeight / 2);
}

void DemoAppWindow::mailRow(QPainter& painter, const QRectF& row, const QString& label, const QString& value) const
{
    const QFont text = stageFont(12);
    painter.setFont(text);
    painter.setPen(black(0.4));
    const QRectF content = row.adjusted(16, 0, -16, -1);
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter, label);
    const double labelWidth = QFontMetricsF(text).horizontalAdvance(label);
    painter.setPen(primaryText);
    painter.drawText(content.adjusted(labelWidth + 10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, value);
    painter.fillRect(QRectF(row.left() + 16, row.bottom() - 1, row.width() - 16, 1), black(0.06));
}

void DemoAppWindow::paintMail(QPainter& painter, const QRectF& body) const
{
    mailRow(
        painter, QRectF(body.left(), body.top(), body.width(), 32), QStringLiteral("宛先"), QStringLiteral("山田さん"));
    mailRow(painter, QRectF(body.left(), body.top() + 32, body.width(), 32), QStringLiteral("件名"),
        QStringLiteral("明日の打ち合わせ"));
    const QFont text = stageFont(12);
    const double left = body.left() + 16;
    const double top = body.top() + 64 + 12;
    TextBlock typed;
    if (typed_ > 0) {
        typed = wrap(typedText(), text, body.width() - 32 - caretBox);
        painter.setFont(text);
        painter.setPen(primaryText);
        drawBlock(painter, typed, QPointF(left, top));
    }
    // Top-aligned beside the text's last line.
    caret(painter, left + typed.lastWidth, top + typed.lastTop + caretHeight / 2);
}

} // namespace veskaro
