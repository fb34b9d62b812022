#include "platform/linux/QtStatusItem.h"

#include "platform/linux/CHandle.h"
#include "platform/linux/Logging.h"

#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRawFont>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <future>
#include <map>

#include <fontconfig/fontconfig.h>
#include <xcb/xcb.h>

namespace veskaro::platform::linux_impl {

namespace {

// The request to dock goes out now, not when the start-up next gives the event loop a turn.
void flushDisplay()
{
    if (auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        xcb_flush(x11->connection());
}

// Symbol names → glyphs of the Material Icons font.
QChar glyphFor(const std::string& symbolName)
{
    static const std::map<std::string, char16_t> glyphs {
        { "mic.fill", 0xE029 }, // mic
        { "mic", 0xE02A }, // mic_none
        { "ellipsis.circle", 0xEF64 }, // pending
        { "checkmark.circle.fill", 0xE86C }, // check_circle
    };
    auto found = glyphs.find(symbolName);
    return QChar(found != glyphs.end() ? found->second : char16_t(0xE029));
}

QColor qcolor(const Color& colour)
{
    return QColor::fromRgbF(float(colour.red), float(colour.green), float(colour.blue), float(colour.alpha));
}

// Relative luminance of an sRGB colour.
double luminance(const QColor& colour)
{
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

const QColor lightGlyph(245, 245, 245);
const QColor darkOutline(24, 24, 24, 230);
const QColor lightOutline(250, 250, 250, 230);

const char* const symbolFamily = "Material Icons";

// The file of the symbol font, or empty when fontconfig has no font of that family.
QString symbolFontFile()
{
    using Pattern = CHandle<FcPattern, FcPatternDestroy>;
    Pattern wanted(FcNameParse(reinterpret_cast<const FcChar8*>(symbolFamily)));
    if (!wanted || !FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern))
        return {};
    FcDefaultSubstitute(wanted.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, wanted.get(), &result));
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch
        || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch
        || QString::fromUtf8(reinterpret_cast<const char*>(family)) != QLatin1String(symbolFamily))
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(file));
}

// fontconfig's first lookup loads its configuration and caches, as long as drawing the icon itself: it
// starts with the status item, on a thread of its own. Its first initialization must not run on two
// threads at once (it leaks), so whatever here needs Qt's fonts (the menu, the icon) waits for it.
const std::shared_future<QString>& symbolFontLookup()
{
    static const std::shared_future<QString> lookup = std::async(std::launch::async, symbolFontFile).share();
    return lookup;
}

// The outline of `glyph` at `pixelSize`. Read from the font file and scaled: a QFont would first fill
// Qt's font database, which took longer than everything else until the tray icon showed. Main thread.
QPainterPath glyphOutline(QChar glyph, int pixelSize)
{
    constexpr int readSize = 64;
    static const QRawFont font(symbolFontLookup().get(), readSize);
    static std::map<char16_t, QPainterPath> read;
    if (!font.isValid()) {
        QFont fallback(symbolFamily);
        fallback.setPixelSize(pixelSize);
        QPainterPath path;
        path.addText(0, 0, fallback, QString(glyph));
        return path;
    }
    auto found = read.find(glyph.unicode());
    if (found == read.end()) {
        auto indexes = font.glyphIndexesForString(QString(glyph));
        found = read.emplace(glyph.unicode(), indexes.isEmpty() ? QPainterPath() : font.pathForGlyph(indexes[0])).first;
    }
    double scale = double(pixelSize) / readSize;
    return QTransform::fromScale(scale, scale).map(found->second);
}

} // namespace

QImage drawStatusSymbol(const std::string& symbolName, std::optional<Color> tint, bool isTemplate, int size)
{
    QColor fill = !isTemplate && tint ? qcolor(*tint) : lightGlyph;
    // The outline that stands out more from the fill: a panel of the fill's lightness then sees the
    // outline, any other panel the fill.
    double fillLuminance = luminance(fill);
    QColor outline = (fillLuminance + 0.05) / 0.05 > 1.05 / (fillLuminance + 0.05) ? darkOutline : lightOutline;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A little smaller than the square, so that the outline stays inside it.
    double outlineWidth = std::max(1.5, size / 14.0);
    QPainterPath glyph = glyphOutline(glyphFor(symbolName), int(size - 2 * outlineWidth));
    QRectF bounds = glyph.boundingRect();
    glyph.translate(QPointF(size / 2.0, size / 2.0) - bounds.center());
    painter.strokePath(glyph, QPen(outline, 2 * outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(glyph, fill);
    return image;
}

namespace {

void addRows(QMenu* target, const std::vector<MenuRowPtr>& rows)
{
    for (const MenuRowPtr& row : rows) {
        if (!row || row->hidden)
            continue;
        if (row->separator) {
            target->addSeparator();
            continue;
        }
        QString title = QString::fromStdString(row->title);
        if (!row->submenu.empty()) {
            QMenu* submenu = target->addMenu(title);
            addRows(submenu, row->submenu);
            submenu->setEnabled(row->enabled);
            continue;
        }
        QAction* action = target->addAction(title);
        action->setEnabled(row->enabled);
        if (row->checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (!row->keyEquivalent.empty())
            action->setShortcut(QKeySequence(QString("Ctrl+") + QString::fromStdString(row->keyEquivalent).toUpper()));
        if (row->action)
            QObject::connect(action, &QAction::triggered, action, [callback = row->action] { callback(); });
    }
}

} // namespace

QtStatusItem::QtStatusItem()
    : tray_(std::make_unique<QSystemTrayIcon>())
    , qmenu_(std::make_unique<QMenu>())
{
    symbolFontLookup();
    tray_->setContextMenu(qmenu_.get());
    connect(qmenu_.get(), &QMenu::aboutToShow, this, [this] {
        if (menu_ && menu_->willOpen)
            menu_->willOpen();
        rebuild();
    });
    // The right button opens the context menu by itself; the left one opens the same menu, as a
    // status item does.
    connect(tray_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && !qmenu_->isVisible())
            qmenu_->popup(QCursor::pos());
    });
}

QtStatusItem::~QtStatusItem() = default;

// A tray icon without an image cannot show; it appears with its first image.
void QtStatusItem::setVisible(bool visible)
{
    visible_ = visible;
    if (!tray_->icon().isNull() || !visible) {
        tray_->setVisible(visible);
        flushDisplay();
    }
}

void QtStatusItem::setImage(const std::string& symbolName, std::optional<Color> tint, bool isTemplate)
{
    tray_->setIcon(icon(symbolName, tint, isTemplate));
    if (visible_ && !tray_->isVisible()) {
        tray_->setVisible(true);
        flushDisplay();
    }
}

const QIcon& QtStatusItem::icon(const std::string& symbolName, std::optional<Color> tint, bool isTemplate)
{
    Color colour = tint.value_or(Color {});
    IconKey key { symbolName, tint.has_value(), colour.red, colour.green, colour.blue, colour.alpha, isTemplate };
    auto found = icons_.find(key);
    if (found != icons_.end())
        return found->second;
    QIcon made;
    for (int size : { 16, 22, 24, 32, 48 })
        made.addPixmap(QPixmap::fromImage(drawStatusSymbol(symbolName, tint, isTemplate, size)));
    return icons_.emplace(key, made).first->second;
}

bool QtStatusItem::isHostAvailable() const
{
    bool available = QSystemTrayIcon::isSystemTrayAvailable();
    if (!available)
        qCDebug(logDesktop) << "no tray: neither a StatusNotifier host nor a system tray";
    return available;
}

void QtStatusItem::setToolTip(const std::string& text) { tray_->setToolTip(QString::fromStdString(text)); }

void QtStatusItem::setMenu(std::shared_ptr<Menu> menu)
{
    menu_ = std::move(menu);
    // Later, not now: a row's own action may be what replaced the menu, and its QAction is still running.
    QTimer::singleShot(0, this, [this] { rebuild(); });
}

void QtStatusItem::rebuild()
{
    symbolFontLookup().wait();
    qmenu_->clear();
    if (menu_)
        addRows(qmenu_.get(), menu_->rows);
}

} // namespace veskaro::platform::linux_impl
