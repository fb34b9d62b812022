#include "settings/VoiceSettingsMark.h"

#include "ui/Accessibility.h"

#include <QPainter>
#include <QSvgRenderer>

namespace veskaro {

namespace {

constexpr const char* markFile = ":/icons/veskaro-voice.svg";

QSvgRenderer& renderer()
{
    static QSvgRenderer* shared = new QSvgRenderer(QString::fromLatin1(markFile));
    return *shared;
}

} // namespace

VoiceSettingsMark::VoiceSettingsMark(QWidget* parent)
    : QWidget(parent)
{
    ui::markDecorative(this);
}

QIcon VoiceSettingsMark::icon() { return QIcon(QString::fromLatin1(markFile)); }

void VoiceSettingsMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer().render(&painter, QRectF(rect()));
}

} // namespace veskaro
