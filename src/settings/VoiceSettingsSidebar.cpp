#include "settings/VoiceSettingsSidebar.h"

#include "settings/VoiceSettingsMark.h"
#include "settings/VoiceSettingsTheme.h"
#include "ui/Accessibility.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace veskaro {

namespace {

// The footer's dot: the light that says the settings live on this machine.
class Dot : public QWidget {
public:
    explicit Dot(QWidget* parent)
        : QWidget(parent)
    {
        ui::markDecorative(this);
        setFixedSize(5, 5);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0.24f, 0.62f, 0.39f));
        painter.drawEllipse(QRectF(rect()));
    }
};

// The thin rule above the footer.
class Rule : public QWidget {
public:
    explicit Rule(QWidget* parent)
        : QWidget(parent)
    {
        ui::markDecorative(this);
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.1f)); }
};

} // namespace

VoiceSettingsSidebarRow::VoiceSettingsSidebarRow(VoiceSettingsSection section, QWidget* parent)
    : QAbstractButton(parent)
    , section_(section)
{
    ui::markSelectable(this);
    setText(ui::qtext(title(section)));
    setFixedHeight(38);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void VoiceSettingsSidebarRow::setCurrent(bool current)
{
    ui::setSelected(this, current);
    if (current == current_)
        return;
    current_ = current;
    update();
}

void VoiceSettingsSidebarRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    if (current_) {
        QColor fill = VoiceSettingsTheme::blue();
        fill.setAlphaF(0.24f);
        painter.fillPath(shape, fill);
    }
    if (ui::showsFocus(this)) {
        painter.setPen(QPen(QColor::fromRgbF(0.28f, 0.56f, 1.0f, 0.6f), 2));
        painter.drawPath(shape);
    }
    painter.setPen(VoiceSettingsTheme::ink());
    const QRect glyph(12, 0, 19, height());
    painter.setFont(ui::symbolFont(15));
    painter.drawText(glyph, Qt::AlignCenter, ui::symbolGlyph(symbol(section_)));
    painter.setFont(ui::systemFont(13, current_ ? QFont::Medium : QFont::Normal));
    painter.drawText(QRect(glyph.right() + 1 + 11, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

VoiceSettingsSidebar::VoiceSettingsSidebar(VoiceSettingsModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setFixedWidth(210);
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, VoiceSettingsTheme::sidebar());
    setPalette(colors);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(19, 55, 19, 29);
    header->setSpacing(10);
    auto* mark = new VoiceSettingsMark(this);
    mark->setFixedSize(27, 27);
    header->addWidget(mark);
    header->addWidget(ui::plainLabel(
        QStringLiteral("VESKARO Voice"), ui::systemFont(15, QFont::DemiBold), VoiceSettingsTheme::ink(), this));
    header->addStretch(1);
    column->addLayout(header);

    auto* list = new QVBoxLayout;
    list->setContentsMargins(12, 0, 12, 0);
    list->setSpacing(5);
    for (std::size_t i = 0; i < allVoiceSettingsSections.size(); ++i) {
        const VoiceSettingsSection section = allVoiceSettingsSections[i];
        auto* row = new VoiceSettingsSidebarRow(section, this);
        connect(row, &QAbstractButton::clicked, this, [this, section] { model_.setSection(section); });
        list->addWidget(row);
        rows_[i] = row;
    }
    column->addLayout(list);
    column->addStretch(1);

    auto* dividerRow = new QHBoxLayout;
    dividerRow->setContentsMargins(19, 0, 19, 0);
    dividerRow->addWidget(new Rule(this));
    column->addLayout(dividerRow);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(20, 18, 20, 18);
    footer->setSpacing(6);
    footer->addWidget(new Dot(this));
    footer->addWidget(
        ui::plainLabel(QString::fromUtf8("このMacの設定"), ui::systemFont(11), VoiceSettingsTheme::muted(), this));
    footer->addStretch(1);
    column->addLayout(footer);

    token_ = model_.observe([this](VoiceSettingsModel::Field field) {
        if (field == VoiceSettingsModel::Field::section)
            follow();
    });
    follow();
}

VoiceSettingsSidebar::~VoiceSettingsSidebar() { model_.unobserve(token_); }

VoiceSettingsSidebarRow* VoiceSettingsSidebar::row(VoiceSettingsSection section) const
{
    for (VoiceSettingsSidebarRow* row : rows_)
        if (row->section() == section)
            return row;
    return nullptr;
}

void VoiceSettingsSidebar::follow()
{
    for (VoiceSettingsSidebarRow* row : rows_)
        row->setCurrent(row->section() == model_.section());
}

} // namespace veskaro
