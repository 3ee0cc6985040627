// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/SymbolIcon.h"

#include "domain/content/BoardFont.h"
#include "domain/icons/IconLibrary.h"

#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QSet>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>

#include <cmath>
#include <iterator>

namespace wexly {

namespace {

// Turns a symbol name into a drawing through two lookups: a fixed table gives the name of an icon,
// and IconLibrary gives that icon's outline, which paint() strokes and, for some names, also
// fills. When either lookup yields nothing, paint() draws a fallback glyph in the same colour, so
// callers need no error path. icon() runs the same painting into pixmaps. Two things outlive a
// call: a hash built from the rows on first use and left unchanged afterwards, and a mutex-guarded
// set of the unmapped names already reported. No call has to come before another.
Q_LOGGING_CATEGORY(symbolsLog, "io.wexly.symbols")

// Every system symbol the interface names, with the icon of the set that means the same.
// Names ending in ".fill" draw the icon filled.
constexpr SymbolIcon::Mapping symbolRows[] = {
    {u"align.horizontal.center", u"align-horizontal-justify-center"},
    {u"align.horizontal.left", u"align-horizontal-justify-start"},
    {u"align.horizontal.right", u"align-horizontal-justify-end"},
    {u"align.vertical.bottom", u"align-vertical-justify-end"},
    {u"align.vertical.center", u"align-vertical-justify-center"},
    {u"align.vertical.top", u"align-vertical-justify-start"},
    {u"apple.terminal", u"terminal"},
    {u"arrow.2.squarepath", u"repeat"},
    {u"arrow.clockwise", u"rotate-cw"},
    {u"arrow.down", u"arrow-down"},
    {u"arrow.down.circle", u"circle-arrow-down"},
    {u"arrow.down.right.and.arrow.up.left", u"minimize-2"},
    {u"arrow.down.to.line", u"arrow-down-to-line"},
    {u"arrow.left", u"arrow-left"},
    {u"arrow.left.and.right", u"move-horizontal"},
    {u"arrow.left.arrow.right", u"arrow-left-right"},
    {u"arrow.left.to.line", u"arrow-left-to-line"},
    {u"arrow.right", u"arrow-right"},
    {u"arrow.right.square", u"square-arrow-right"},
    {u"arrow.right.to.line", u"arrow-right-to-line"},
    {u"arrow.triangle.2.circlepath", u"refresh-cw"},
    {u"arrow.triangle.branch", u"git-branch"},
    {u"arrow.triangle.merge", u"git-merge"},
    {u"arrow.turn.down.right", u"corner-down-right"},
    {u"arrow.turn.right.down", u"corner-right-down"},
    {u"arrow.up", u"arrow-up"},
    {u"arrow.up.and.down", u"move-vertical"},
    {u"arrow.up.and.down.and.arrow.left.and.right", u"move"},
    {u"arrow.up.left", u"arrow-up-left"},
    {u"arrow.up.left.and.arrow.down.right", u"maximize-2"},
    {u"arrow.up.left.and.down.right.magnifyingglass", u"scan-search"},
    {u"arrow.up.right", u"arrow-up-right"},
    {u"arrow.up.to.line", u"arrow-up-to-line"},
    {u"arrow.uturn.backward", u"undo-2"},
    {u"arrow.uturn.backward.circle", u"undo-2"},
    {u"arrow.uturn.up", u"corner-left-up"},
    {u"at", u"at-sign"},
    {u"bold", u"bold"},
    {u"book", u"book"},
    {u"bubble.left", u"message-square"},
    {u"bubble.left.fill", u"message-square"},
    {u"calendar", u"calendar"},
    {u"calendar.day.timeline.left", u"calendar-range"},
    {u"character.book.closed", u"book-a"},
    {u"character.cursor.ibeam", u"text-cursor-input"},
    {u"chart.bar", u"chart-bar"},
    {u"chart.bar.xaxis", u"chart-column"},
    {u"chart.pie", u"chart-pie"},
    {u"chart.xyaxis.line", u"chart-line"},
    {u"checklist", u"list-checks"},
    {u"checkmark", u"check"},
    {u"checkmark.bubble", u"message-square-check"},
    {u"checkmark.circle", u"circle-check"},
    {u"checkmark.circle.fill", u"circle-check"},
    {u"checkmark.seal", u"badge-check"},
    {u"checkmark.square.fill", u"square-check"},
    {u"chevron.down", u"chevron-down"},
    {u"chevron.left", u"chevron-left"},
    {u"chevron.left.forwardslash.chevron.right", u"code-xml"},
    {u"chevron.right", u"chevron-right"},
    {u"chevron.up", u"chevron-up"},
    {u"circle", u"circle"},
    {u"circle.grid.2x1", u"grip-horizontal"},
    {u"circle.grid.2x3.fill", u"grip"},
    {u"circle.hexagongrid", u"hexagon"},
    {u"circle.lefthalf.filled", u"contrast"},
    {u"clock", u"clock"},
    {u"clock.arrow.circlepath", u"history"},
    {u"clock.badge", u"clock-alert"},
    {u"cpu", u"cpu"},
    {u"cube", u"box"},
    {u"curlybraces", u"braces"},
    {u"cursorarrow", u"mouse-pointer-2"},
    {u"cylinder.split.1x2", u"database"},
    {u"delete.left", u"delete"},
    {u"diamond", u"diamond"},
    {u"distribute.horizontal.center", u"align-horizontal-distribute-center"},
    {u"distribute.vertical.center", u"align-vertical-distribute-center"},
    {u"doc", u"file"},
    {u"doc.badge.plus", u"file-plus"},
    {u"doc.on.doc", u"copy"},
    {u"doc.richtext", u"file-image"},
    {u"doc.text", u"file-text"},
    {u"doc.text.magnifyingglass", u"file-search"},
    {u"e.square", u"square-equal"},
    {u"ellipsis", u"ellipsis"},
    {u"eraser", u"eraser"},
    {u"exclamationmark.circle", u"circle-alert"},
    {u"exclamationmark.triangle", u"triangle-alert"},
    {u"exclamationmark.triangle.fill", u"triangle-alert"},
    {u"externaldrive", u"hard-drive"},
    {u"externaldrive.badge.questionmark", u"hard-drive"},
    {u"eye", u"eye"},
    {u"figure.walk", u"footprints"},
    {u"flask", u"flask-conical"},
    {u"flowchart", u"workflow"},
    {u"folder", u"folder"},
    {u"folder.badge.plus", u"folder-plus"},
    {u"func", u"square-function"},
    {u"function", u"square-function"},
    {u"gearshape", u"settings"},
    {u"globe", u"globe"},
    {u"hammer", u"hammer"},
    {u"hand.raised", u"hand"},
    {u"highlighter", u"highlighter"},
    {u"hourglass", u"hourglass"},
    {u"icloud.and.arrow.up", u"cloud-upload"},
    {u"info.circle", u"info"},
    {u"info.circle.fill", u"info"},
    {u"italic", u"italic"},
    {u"k.square", u"square-code"},
    {u"key", u"key"},
    {u"key.horizontal.fill", u"key-round"},
    {u"keyboard", u"keyboard"},
    {u"lightbulb", u"lightbulb"},
    {u"line.3.horizontal", u"menu"},
    {u"line.3.horizontal.decrease", u"list-filter"},
    {u"line.diagonal", u"slash"},
    {u"lineweight", u"align-justify"},
    {u"link", u"link"},
    {u"list.bullet", u"list"},
    {u"list.bullet.indent", u"list-tree"},
    {u"list.number", u"list-ordered"},
    {u"lock", u"lock"},
    {u"lock.fill", u"lock"},
    {u"lock.open", u"lock-open"},
    {u"magnifyingglass", u"search"},
    {u"map", u"map"},
    {u"mappin", u"map-pin"},
    {u"minus", u"minus"},
    {u"minus.circle", u"circle-minus"},
    {u"moon", u"moon"},
    {u"network", u"network"},
    {u"note.text", u"sticky-note"},
    {u"number", u"hash"},
    {u"oval", u"ellipse"},
    {u"p.square", u"square-parking"},
    {u"paintpalette", u"palette"},
    {u"paperclip", u"paperclip"},
    {u"paperplane.fill", u"send"},
    {u"pause.fill", u"pause"},
    {u"pencil", u"pencil"},
    {u"pencil.line", u"pencil-line"},
    {u"person.2.wave.2", u"users"},
    {u"person.3", u"users-round"},
    {u"person.crop.circle", u"circle-user"},
    {u"person.crop.circle.fill", u"circle-user-round"},
    {u"photo", u"image"},
    {u"photo.badge.exclamationmark", u"image-off"},
    {u"photo.badge.plus", u"image-plus"},
    {u"pin", u"pin"},
    {u"play", u"play"},
    {u"play.circle", u"circle-play"},
    {u"play.fill", u"play"},
    {u"play.rectangle", u"monitor-play"},
    {u"plus", u"plus"},
    {u"plus.circle.fill", u"circle-plus"},
    {u"plus.rectangle.on.rectangle", u"copy-plus"},
    {u"plus.square", u"square-plus"},
    {u"point.3.filled.connected.trianglepath.dotted", u"network"},
    {u"point.topleft.down.to.point.bottomright.curvepath", u"spline"},
    {u"puzzlepiece.extension", u"puzzle"},
    {u"questionmark.bubble", u"message-circle-question"},
    {u"questionmark.circle", u"circle-help"},
    {u"questionmark.diamond", u"badge-help"},
    {u"questionmark.folder", u"folder-x"},
    {u"rectangle", u"rectangle-horizontal"},
    {u"rectangle.2.swap", u"replace"},
    {u"rectangle.3.group", u"layout-grid"},
    {u"rectangle.bottomhalf.inset.filled", u"panel-bottom"},
    {u"rectangle.compress.vertical", u"fold-vertical"},
    {u"rectangle.dashed", u"square-dashed"},
    {u"rectangle.expand.vertical", u"unfold-vertical"},
    {u"rectangle.lefthalf.inset.filled", u"panel-left"},
    {u"rectangle.on.rectangle", u"copy"},
    {u"rectangle.on.rectangle.angled", u"gallery-horizontal-end"},
    {u"rectangle.righthalf.inset.filled", u"panel-right"},
    {u"rectangle.roundedtop", u"panel-top"},
    {u"rectangle.split.1x2", u"rows-2"},
    {u"rectangle.split.2x1", u"columns-2"},
    {u"rectangle.split.3x1", u"columns-3"},
    {u"rectangle.split.3x1.fill", u"columns-3"},
    {u"rectangle.split.3x3", u"grid-3x3"},
    {u"scope", u"crosshair"},
    {u"selection.pin.in.out", u"pin"},
    {u"shippingbox", u"package"},
    {u"sidebar.left", u"panel-left"},
    {u"sidebar.right", u"panel-right"},
    {u"slider.horizontal.3", u"sliders-horizontal"},
    {u"sparkles", u"sparkles"},
    {u"speaker.slash", u"volume-x"},
    {u"speaker.wave.2.fill", u"volume-2"},
    {u"square", u"square"},
    {u"square.and.arrow.down.on.square", u"import"},
    {u"square.and.arrow.up", u"share"},
    {u"square.dashed", u"ungroup"},
    {u"square.grid.2x2", u"grid-2x2"},
    {u"square.grid.3x2", u"grid-3x3"},
    {u"square.on.circle", u"shapes"},
    {u"square.on.square.dashed", u"group"},
    {u"square.stack.3d.up", u"layers"},
    {u"square.text.square", u"scan-text"},
    {u"stop.fill", u"square"},
    {u"strikethrough", u"strikethrough"},
    {u"sun.horizon", u"sunrise"},
    {u"sun.horizon.fill", u"sunrise"},
    {u"sun.max", u"sun"},
    {u"t.square", u"letter-text"},
    {u"tablecells", u"table"},
    {u"tablecells.badge.ellipsis", u"table-properties"},
    {u"tag", u"tag"},
    {u"terminal", u"terminal"},
    {u"text.aligncenter", u"text-align-center"},
    {u"text.alignleft", u"text-align-start"},
    {u"text.alignright", u"text-align-end"},
    {u"text.badge.checkmark", u"file-check"},
    {u"text.below.photo", u"image"},
    {u"text.bubble", u"message-square-text"},
    {u"text.insert", u"text-cursor-input"},
    {u"text.line.first.and.arrowtriangle.forward", u"list-video"},
    {u"text.quote", u"quote"},
    {u"textformat", u"type"},
    {u"textformat.abc", u"whole-word"},
    {u"textformat.size", u"a-large-small"},
    {u"textformat.size.larger", u"a-arrow-up"},
    {u"textformat.size.smaller", u"a-arrow-down"},
    {u"trash", u"trash-2"},
    {u"tray.and.arrow.down", u"inbox"},
    {u"underline", u"underline"},
    {u"v.square", u"variable"},
    {u"wand.and.stars", u"wand-sparkles"},
    {u"xmark", u"x"},
    {u"xmark.circle.fill", u"circle-x"},
    {u"xmark.octagon", u"octagon-x"},
    {u"xmark.octagon.fill", u"octagon-x"},
};

// The rows as a hash, so that a lookup on each paint does not scan the array. The reference stays
// valid for the life of the program.
const QHash<QString, QString>& table()
{
    // The lambda runs once, on the first call; C++ makes other threads wait for it. The hash is
    // const from then on, so reading it needs no lock, unlike the set in reportUnmapped().
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> out;
        // Were a symbol listed twice, insert() would keep the later row here, while mappings()
        // would still return both.
        for (const SymbolIcon::Mapping& m : symbolRows)
            out.insert(QString::fromUtf16(m.symbol), QString::fromUtf16(m.icon));
        return out;
    }();
    return names;
}

// The outline set is drawn with 2-unit strokes on a 24-unit grid; heavier weights thicken it.
double strokeWidth(QFont::Weight weight)
{
    // Tested from the heaviest down, since a bold weight also passes the lighter tests. The widths
    // are in grid units, before paint() scales them: at size 12 the scale is 0.5, so 2.75 becomes
    // 1.375 of the caller's units.
    if (weight >= QFont::Bold)
        return 2.75;
    if (weight >= QFont::DemiBold)
        return 2.5;
    if (weight >= QFont::Medium)
        return 2.25;
    // Normal and the weights below it share this width, so a light font does not thin the icon.
    return 2;
}

// An unmapped name is reported once, however often it is drawn.
void reportUnmapped(const QString& symbolName)
{
    // Guards the set below, which is shared by all callers. The lock is held until the function
    // returns, so two threads painting the same unknown name cannot both find it absent and log it
    // twice.
    static QMutex mutex;
    static QSet<QString> reported;
    QMutexLocker locker(&mutex);
    // Bounds the memory the set can take. The test is for more than 1000, so the 1001st name is
    // still stored and logged; after that, new names are dropped silently, though their fallback
    // glyph is still drawn.
    if (reported.size() > 1000 || reported.contains(symbolName))
        return;
    reported.insert(symbolName);
    // The cut to 200 characters applies to the log line alone. The set keeps the full name, so two
    // long names that differ near their end are reported separately.
    qCWarning(symbolsLog).noquote() << "no icon for the symbol" << symbolName.left(200);
}

} // namespace

// Copies the rows in array order. Their pointers lead to string literals, so they stay valid after
// the list is gone.
QList<SymbolIcon::Mapping> SymbolIcon::mappings() { return {std::begin(symbolRows), std::end(symbolRows)}; }

std::optional<QString> SymbolIcon::iconName(const QString& symbolName)
{
    // The iterator may be compared with cend() from a second call because table() returns the same
    // hash each time.
    const auto found = table().constFind(symbolName);
    if (found == table().cend())
        return std::nullopt;
    return *found;
}

// Decided by the suffix alone, without the table: "lock" and "lock.fill" both map to "lock" and
// differ in this answer only. A name ending in ".filled", such as "circle.lefthalf.filled", does
// not count.
bool SymbolIcon::isFilled(const QString& symbolName) { return symbolName.endsWith(QLatin1String(".fill")); }

QString SymbolIcon::fallbackGlyph() { return QStringLiteral("?"); }

// The box gives the centre and `size` gives the scale, so a box smaller than `size` neither
// shrinks nor clips the icon. The weight acts through the stroke width for an outline and through
// the font for the fallback glyph.
void SymbolIcon::paint(QPainter& painter, const QRectF& box, const QString& symbolName, const QColor& color,
                       double size, QFont::Weight weight)
{
    // The hint, transform, pen, brush and font are all changed below; the matching restore() gives
    // the caller's painter back as it was.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const auto name = iconName(symbolName);
    if (!name)
        reportUnmapped(symbolName);
    // Empty for an unmapped name, and also for a mapped icon that the library has no path for.
    // Both end in the fallback glyph, but the report above covers the unmapped name alone.
    const auto outline = name ? IconLibrary::path(*name) : std::nullopt;
    if (outline) {
        // A square of side `size` around the centre of the box: in a 20 by 20 box at the origin,
        // size 16 puts its corner at (2, 2).
        const QRectF square(box.center() - QPointF(size / 2, size / 2), QSizeF(size, size));
        // Moves before scaling, because the corner is in the caller's units. After the scale, the
        // same offset would be shrunk too: 2 would become 1.33 at size 16.
        painter.translate(square.topLeft());
        // Maps the 24-unit grid onto the square. The pen width scales along with it, so a 2-unit
        // stroke comes out 1.33 wide at size 16 and the icon keeps its proportions.
        painter.scale(size / 24, size / 24);
        QPen pen(color, strokeWidth(weight), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        // The brush is set in both cases, since one left over from the caller would otherwise fill
        // an outline icon.
        painter.setBrush(isFilled(symbolName) ? QBrush(color) : QBrush(Qt::NoBrush));
        painter.drawPath(*outline);
    } else {
        // The transform is untouched in this branch, so the box below is still in the caller's
        // coordinates. Text takes its colour from the pen.
        painter.setPen(color);
        // The design system's face at a size in layout pixels, where a point is three
        // quarters of a pixel; the design system draws its icons through this file.
        QFont font = systemFont(size, weight);
        // Replaces the size passed to systemFont() above: size 16 becomes 12 points. Qt rejects a
        // point size of zero or less, so `size` has to be positive.
        font.setPointSizeF(size * 0.75);
        painter.setFont(font);
        painter.drawText(box, Qt::AlignCenter, fallbackGlyph());
    }
    painter.restore();
}

// The colour is painted into the pixels, so a change of colour needs a new icon. No weight is
// passed, which gives the normal 2-unit stroke.
QIcon SymbolIcon::icon(const QString& symbolName, const QColor& color, double size)
{
    // Leaves a margin around the symbol and rounds up to whole pixels: size 16 gives a side of 20,
    // with 2 free on each edge, and size 13 gives 16.25, so 17.
    const int side = int(std::ceil(size * 1.25));
    QIcon result;
    // One pixmap for ordinary screens and one for double density, so that QIcon need not enlarge
    // the small one. An unmapped name is painted twice here but still logged once.
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(side, side) * ratio);
        // Set before the painter opens, so that it works in logical units: at ratio 2 a side of 20
        // has 40 pixels, yet the box passed to paint() stays 20 wide.
        pixmap.setDevicePixelRatio(ratio);
        // A new pixmap starts with undefined contents, and paint() does not clear the background.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(painter, QRectF(0, 0, side, side), symbolName, color, size);
        // Finishes the drawing before the icon takes its copy; a pixmap should not be handed on
        // while a painter is still active on it.
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace wexly
