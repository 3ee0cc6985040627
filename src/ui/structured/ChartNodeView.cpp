// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/structured/ChartNodeView.h"

#include "domain/board/Board.h"
#include "domain/board/BoardNode.h"
#include "domain/chart/ChartProps.h"
#include "services/localization/UIText.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtCore/QHash>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <optional>

namespace wexly {

namespace ChartNodeView {

namespace {

// What the kept results and the props they were computed from may hold together.
constexpr qsizetype memoBudget = 64 * 1024 * 1024;
// Results one chart keeps for earlier props of its table (an undo finds them): a long run of
// edits to one table must not push every other chart's result out of the budget.
constexpr qsizetype chartHistory = 8;

// One computed result together with everything that identifies it. An entry is reused only when
// its props compare equal, so an edit to the table leads to a new entry instead of changing an old
// one; the picture is the part that paint fills in or replaces later.
struct Entry {
    JSONObject tableProps;
    JSONObject chartProps;
    ChartData::Kind kind = ChartData::Kind::bar;
    qint64 label = 0;
    QList<qint64> values;
    ChartData::Aggregate aggregate = ChartData::Aggregate::sum;
    ChartData::Result result;
    // Estimated size of props and result, plus the picture's bytes once paint has stored one. The
    // memo's total has to change by the same amount whenever this does, since dropping the entry
    // subtracts exactly this figure.
    qsizetype bytes = 0;
    bool derived = false; // label and values read from the chart's props and the table
    // The card drawn at one size, pixel scale and appearance.
    QImage picture;
    // In the units of the rect passed to paint, whereas picture.size() counts device pixels. The
    // two differ by the pixel scale and by rounding up.
    QSizeF pictureSize;
    double pictureScale = 0;
    bool pictureDark = false;
};

// A strip of texts drawn once (see textStrip).
struct TextStrip {
    int kind = 0;
    QStringList texts;
    // The numbers the drawing depends on besides its texts: the slot width for category labels,
    // the row offsets for the axis, nothing for the legend. A draw function that starts to use
    // another number has to put it here, or an outdated strip would be found and copied.
    QList<double> figures;
    QSizeF size;
    double scale = 0;
    bool dark = false;
    QImage image;
};

// An empty card (see framePicture).
struct Frame {
    QImage image;
    QSizeF size;
    double scale = 0;
    bool dark = false;
};

// The byte count covers the entries only; strips and frames are limited by their number instead,
// 24 and 4. Lists are used because references to an element stay valid while others are added,
// moved or erased, and callers hold such references while they draw.
struct Memo {
    std::list<Entry> entries; // most recent first
    qsizetype bytes = 0;
    std::list<TextStrip> strips; // most recent first
    std::list<Frame> frames;     // most recent first
};

Memo& memo()
{
    // Created on first use and shared by every chart. It has no lock, so computing and painting
    // have to stay on one thread.
    static Memo m;
    return m;
}

// Estimates the memory of a JSON value: 16 for each value plus 2 for each character of strings and
// keys. An object with the key "a" and the string "xyz" gives 16 + 2 + (16 + 6) = 40. Above the
// cap the walk stops early, so a large result means "more than the cap" and not an exact size.
qsizetype textBytes(const JSONValue& value, qsizetype cap)
{
    qsizetype total = 16;
    if (value.isString())
        return total + value.string().size() * 2;
    if (value.isArray())
        for (const JSONValue& element : value.array()) {
            total += textBytes(element, cap);
            if (total > cap)
                return total;
        }
    if (value.isObject())
        for (const auto& [key, element] : value.object()) {
            total += key.size() * 2 + textBytes(element, cap);
            if (total > cap)
                return total;
        }
    return total;
}

// A rough estimate like textBytes: fixed amounts stand for the structures and two bytes for each
// character. It only has to grow with the result so that the budget means something.
qsizetype resultBytes(const ChartData::Result& r)
{
    qsizetype total = 64 + r.caption.size() * 2;
    for (const ChartData::Point& p : r.points)
        total += 48 + (p.label.size() + p.series.size()) * 2;
    for (const QString& s : r.labels)
        total += 24 + s.size() * 2;
    for (const QString& s : r.series)
        total += 24 + s.size() * 2;
    return total;
}

QFont font(double size, QFont::Weight weight = QFont::Normal)
{
    QFont f;
    f.setPointSizeF(size);
    f.setWeight(weight);
    return f;
}

// Draws one line of text, cut with an ellipsis at the box width. It leaves the painter with the
// text's font and pen, so a caller that goes on to draw shapes without an outline has to set
// Qt::NoPen again.
void line(QPainter& p, const QRectF& box, const QString& s, const QFont& f, const QColor& c,
          Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    if (box.width() <= 1 || box.height() <= 1)
        return;
    p.setFont(f);
    p.setPen(c);
    // Cut before measuring, so that a cell holding a very long text is not shaped in full only to
    // be elided.
    QString shown = s.left(2048);
    shown.replace(u'\n', u' ');
    p.drawText(box, int(align) | Qt::TextSingleLine, QFontMetricsF(f).elidedText(shown, Qt::ElideRight, box.width()));
}

void placeholder(QPainter& p, const QRectF& area, const QString& text, const QString& symbol, bool dark)
{
    // Symbol and text share the centre of the area: the symbol's box ends 2 above it and the text
    // begins 2 below.
    const QPointF c = area.center();
    SymbolIcon::paint(p, QRectF(c.x() - 14, c.y() - 26, 28, 24), symbol, Theme::resolve(Theme::text3(), dark), 18);
    line(p, QRectF(area.left(), c.y() + 2, area.width(), 18), UIText::l(text), font(12),
         Theme::resolve(Theme::text2(), dark), Qt::AlignCenter);
}

// The position of a value between the axis ends, from 0 at the low end to 1 at the high end,
// in halves so that a span of ±1e308 stays finite.
double fraction(double v, double low, double high)
{
    // For low = -1e308 and high = 1e308 the plain difference would overflow to infinity, while the
    // halves give 1e308. Halving the value as well keeps the quotient the same: 5 between 0 and 20
    // is 2.5 / 10 = 0.25.
    const double span = high / 2 - low / 2;
    // Written as a negation so that a NaN span ends here too, and not only an empty or reversed
    // one.
    if (!(span > 0))
        return 0;
    return std::clamp((v / 2 - low / 2) / span, 0.0, 1.0);
}

QString tickText(double v) { return ChartData::format(v); }

// Monotone cubic through points evenly spread: no overshoot between neighbours.
QPainterPath monotone(const QList<QPointF>& pts)
{
    QPainterPath path;
    if (pts.isEmpty())
        return path;
    path.moveTo(pts[0]);
    const qsizetype n = pts.size();
    if (n == 1)
        return path;
    // One slope for each segment between neighbours and one tangent for each point. From here on
    // there are at least two points, so the first and last slope exist.
    QList<double> slopes(n - 1), tangents(n);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const double dx = pts[i + 1].x() - pts[i].x();
        slopes[i] = dx != 0 ? (pts[i + 1].y() - pts[i].y()) / dx : 0;
    }
    tangents[0] = slopes[0];
    tangents[n - 1] = slopes[n - 2];
    // An inner point gets the mean of its two slopes, or a level tangent where they change sign or
    // one is flat. Without the level tangent the curve would rise past a peak before turning down.
    for (qsizetype i = 1; i + 1 < n; ++i)
        tangents[i] = slopes[i - 1] * slopes[i] <= 0 ? 0 : (slopes[i - 1] + slopes[i]) / 2;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (slopes[i] == 0) {
            // A flat segment needs level tangents at both ends to stay flat. The zero at its far
            // end is also what the next segment then starts from.
            tangents[i] = tangents[i + 1] = 0;
            continue;
        }
        // Tangents relative to the segment's slope. A cubic stays monotone if this pair lies
        // within a circle of radius 3, so a longer pair is scaled back onto it. With slopes 1 and
        // then 9 the first segment has a = 1 and b = 5; 26 is above 9, t is about 0.588, and the
        // tangents become about 0.59 and 2.94.
        const double a = tangents[i] / slopes[i];
        const double b = tangents[i + 1] / slopes[i];
        const double h = a * a + b * b;
        if (h > 9) {
            const double t = 3 / std::sqrt(h);
            tangents[i] = t * a * slopes[i];
            tangents[i + 1] = t * b * slopes[i];
        }
    }
    for (qsizetype i = 0; i + 1 < n; ++i) {
        // A third of the horizontal step along each tangent gives the Bézier control points of the
        // curve with these end tangents.
        const double dx = (pts[i + 1].x() - pts[i].x()) / 3;
        path.cubicTo(QPointF(pts[i].x() + dx, pts[i].y() + tangents[i] * dx),
                     QPointF(pts[i + 1].x() - dx, pts[i + 1].y() - tangents[i + 1] * dx), pts[i + 1]);
    }
    return path;
}

// Points in order of x as the span they cover in each column of the given width, joined to
// the column before, widened by the line's half width: the ink of the full line at that
// density. Stroking a line that turns back on itself in every pixel takes minutes.
QList<QRectF> columnSpans(const QList<QPointF>& pts, double width, double halfLine)
{
    QList<QRectF> out;
    qsizetype i = 0;
    std::optional<double> before;
    while (i < pts.size()) {
        // Columns are counted from x = 0, not from the first point. The points have to arrive in
        // ascending x, as a column is closed at the first point outside it.
        const double column = std::floor(pts[i].x() / width);
        double low = pts[i].y(), high = low;
        qsizetype last = i;
        for (; last + 1 < pts.size() && std::floor(pts[last + 1].x() / width) == column; ++last) {
            low = std::min(low, pts[last + 1].y());
            high = std::max(high, pts[last + 1].y());
        }
        // Reaching back to the last y of the previous column makes neighbouring spans meet; a
        // steep step would otherwise leave a vertical gap in the line.
        if (before) {
            low = std::min(low, *before);
            high = std::max(high, *before);
        }
        // The half width is added above and below, so a level run still has the line's thickness.
        // With width 1, column 3, points at y 10 and 14, a previous y of 8 and a half width of 1,
        // the span starts at (3, 7) and is 8 high.
        out.append(QRectF(column * width, low - halfLine, width, high - low + 2 * halfLine));
        before = pts[last].y();
        i = last + 1;
    }
    return out;
}

// The value axis of a plot. Screen y grows downwards, hence the subtraction from the bottom: with
// the bottom at 100, a height of 80 and an axis from 0 to 20, the value 5 lands at 80. Values
// beyond the axis stay on its edge, because fraction clamps.
struct Plot {
    QRectF area;
    double low = 0, high = 1;
    double y(double v) const { return area.bottom() - fraction(v, low, high) * area.height(); }
};

void legend(QPainter& p, const QRectF& box, const QStringList& names, const QList<QColor>& colors, bool dark,
            bool centred)
{
    const QFont f = font(10);
    const QFontMetricsF m(f);
    double x = box.left();
    // The width of all entries, with the same parts as the loop below: 12 for dot and gap, the
    // name up to 120, and 10 before the next entry. The two sums have to agree for centring to
    // work.
    double total = 0;
    for (const QString& name : names)
        total += 12 + std::min(m.horizontalAdvance(name), 120.0) + 10;
    if (centred)
        x = box.left() + std::max(0.0, (box.width() - total) / 2);
    p.setPen(Qt::NoPen);
    for (qsizetype i = 0; i < names.size() && x < box.right(); ++i) {
        // Colours follow the position of the name and wrap around, the same rule the bars and
        // lines use, so dot and series match.
        p.setBrush(colors[i % colors.size()]);
        p.drawEllipse(QRectF(x, box.center().y() - 3.5, 7, 7));
        const double w = std::min(m.horizontalAdvance(names[i]), 120.0);
        line(p, QRectF(x + 11, box.top(), std::min(w + 2, box.right() - x - 11), box.height()), names[i], f,
             Theme::resolve(Theme::text2(), dark));
        // line() has set the text pen, which would outline the next dot.
        p.setPen(Qt::NoPen);
        x += 12 + w + 10;
    }
}

// A strip of texts (category labels, the legend, the axis), drawn once for its texts, figures,
// size and pixel scale, then copied: an edited value mostly leaves them as they were, and
// shaping tens of texts costs more than the bars.
template <typename Draw>
void textStrip(QPainter& p, const QRectF& box, int kind, const QStringList& texts, const QList<double>& figures,
               bool dark, Draw&& draw)
{
    const QTransform t = p.deviceTransform();
    const double scale = t.m11();
    // Rounded up so that the last partial pixel of the box is not cut off: 33.3 wide at scale 1.5
    // is 49.95 and gets 50 pixels.
    const QSize pixels(int(std::ceil(box.width() * scale)), int(std::ceil(box.height() * scale)));
    // A kept image can be copied faithfully only under a uniform positive scale; a translation is
    // allowed. Rotated, mirrored or unevenly scaled painters, scales above 8 and empty boxes are
    // drawn directly.
    if (t.m12() != 0 || t.m21() != 0 || t.m22() != scale || !(scale > 0) || scale > 8 || pixels.isEmpty()) {
        draw(p, box);
        return;
    }
    std::list<TextStrip>& strips = memo().strips;
    auto it = std::find_if(strips.begin(), strips.end(), [&](const TextStrip& s) {
        return s.kind == kind && s.size == box.size() && s.scale == scale && s.dark == dark && s.figures == figures
               && s.texts == texts;
    });
    if (it == strips.end()) {
        TextStrip strip{kind, texts, figures, box.size(), scale, dark, QImage(pixels, QImage::Format_ARGB32_Premultiplied)};
        strip.image.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the strip and its image are moved into the
            // list.
            QPainter q(&strip.image);
            q.setRenderHints(p.renderHints());
            q.scale(scale, scale);
            // The strip has its own origin, so draw has to place everything relative to the box it
            // is given. Positions taken from the painter's coordinates outside would fall beside
            // the image.
            draw(q, QRectF(QPointF(0, 0), box.size()));
        }
        strips.push_front(std::move(strip));
        // The least recently used strip goes, since a hit moves its strip to the front.
        if (strips.size() > 24)
            strips.pop_back();
    } else {
        strips.splice(strips.begin(), strips, it);
    }
    // Both branches have put the wanted strip at the front. The target is the pixel size divided
    // by the scale, not the box, so that pixels are copied one to one: 50 pixels at scale 1.5
    // cover 33.33, and squeezing them into 33.3 would blur the text.
    p.drawImage(QRectF(box.topLeft(), QSizeF(pixels) / scale), strips.front().image);
}

// Part of a strip's key: a legend and a row of category labels may hold the same texts but are
// drawn differently.
enum StripKind { categoryStrip, legendStrip, axisStrip };

void categoryLabels(QPainter& p, const QRectF& box, const QStringList& labels, double slot, bool dark)
{
    // The slot width is handed over as a figure because it decides where each label stands and
    // where it is cut.
    textStrip(p, box, categoryStrip, labels, {slot}, dark, [&](QPainter& q, const QRectF& b) {
        const QFont f = font(9.5);
        const QColor c = Theme::resolve(Theme::text2(), dark);
        for (qsizetype i = 0; i < labels.size(); ++i)
            line(q, QRectF(b.left() + slot * double(i), b.top(), slot, b.height()), labels[i], f, c,
                 Qt::AlignHCenter | Qt::AlignVCenter);
    });
}

// Draws the bar kind as grouped bars and any other kind it is given as lines. Room is taken from
// the bottom up, first the legend if there are two or more series, then the category labels, and
// from the right for the axis; the rest is the plot.
void bars(QPainter& p, const QRectF& area, const ChartData::Result& r, ChartData::Kind kind, bool dark)
{
    const QList<QColor> colors = palette();
    const bool showLegend = r.series.size() >= 2;
    const QRectF legendBox(area.left(), area.bottom() - 16, area.width(), 16);
    const QRectF labelsBox(area.left(), (showLegend ? legendBox.top() : area.bottom()) - 16, area.width(), 16);
    // Both start at 0, so the base line is part of the axis even when all values lie on one side
    // of it. Values that are not finite do not stretch the axis.
    double low = 0, high = 0;
    for (const ChartData::Point& pt : r.points)
        if (std::isfinite(pt.value)) {
            low = std::min(low, pt.value);
            high = std::max(high, pt.value);
        }
    // ticks returns at least two marks in every case, which first() and last() below rely on.
    const QList<double> marks = ticks(low, high);
    const QFont axisFont = font(9.5);
    double axisWidth = 0;
    for (double t : marks)
        axisWidth = std::max(axisWidth, QFontMetricsF(axisFont).horizontalAdvance(tickText(t)));
    // The widest tick text plus a margin of 6, but at most a third of the area, so that long
    // numbers cannot squeeze out the plot.
    axisWidth = std::min(axisWidth + 6, area.width() / 3);
    Plot plot;
    plot.area = QRectF(area.left(), area.top() + 6, std::max(0.0, area.width() - axisWidth), std::max(0.0, labelsBox.top() - area.top() - 10));
    // The axis runs between the outermost ticks and not the extremes of the data, so the highest
    // and lowest grid lines are the plot's edges.
    plot.low = marks.first();
    plot.high = marks.last();
    const QColor grid = Theme::resolve(Theme::line(), dark);
    QStringList tickTexts;
    QList<double> tickRows;
    for (double t : marks) {
        const double y = plot.y(t);
        // A filled hairline: the same half-point line as a stroke, without the stroker's cost.
        p.fillRect(QRectF(plot.area.left(), y - 0.25, plot.area.width(), 0.5), grid);
        tickTexts.append(tickText(t));
        // Relative to the plot's top because the strip is drawn at its own origin. The strip
        // starts 7 above the plot and each row is 14 high, which centres a tick's text on its grid
        // line.
        tickRows.append(y - plot.area.top());
    }
    if (axisWidth > 4)
        textStrip(p, QRectF(plot.area.right() + 4, plot.area.top() - 7, axisWidth - 4, plot.area.height() + 14), axisStrip,
                  tickTexts, tickRows, dark, [&](QPainter& q, const QRectF& box) {
                      for (qsizetype i = 0; i < tickTexts.size(); ++i)
                          line(q, QRectF(box.left(), box.top() + tickRows[i], box.width(), 14), tickTexts[i], axisFont,
                               Theme::resolve(Theme::text3(), dark));
                  });
    // At least one slot, so that a result without labels does not divide by zero.
    const qsizetype slotCount = std::max<qsizetype>(1, r.labels.size());
    const double slot = plot.area.width() / double(slotCount);
    QHash<QString, qsizetype> labelIndex, seriesIndex;
    for (qsizetype i = 0; i < r.labels.size(); ++i)
        labelIndex.insert(r.labels[i], i);
    for (qsizetype i = 0; i < r.series.size(); ++i)
        seriesIndex.insert(r.series[i], i);
    // At least one series here as well: the lookups below yield 0 for a name they do not find, and
    // that index needs a bar position and a line of its own.
    const qsizetype seriesCount = std::max<qsizetype>(1, r.series.size());
    // Labels under their slots, cut to them; a crowd of slots shows what fits.
    if (slot >= 6)
        categoryLabels(p, QRectF(plot.area.left(), labelsBox.top(), plot.area.width(), labelsBox.height()), r.labels,
                       slot, dark);
    const double zero = plot.y(0);
    if (kind == ChartData::Kind::bar) {
        // The bars of one label fill 72% of its slot. A slot of 50 with two series has a group of
        // 36, a margin of 7 and bars 18 apart; the second series in the second slot starts at 50 +
        // 7 + 18 = 75 and is drawn 17 wide, leaving a gap of 1.
        const double groupWidth = slot * 0.72;
        const double barWidth = groupWidth / double(seriesCount);
        p.setPen(Qt::NoPen);
        QList<std::pair<QRectF, qsizetype>> thin;
        for (const ChartData::Point& pt : r.points) {
            const qsizetype li = labelIndex.value(pt.label), si = seriesIndex.value(pt.series);
            const double x = plot.area.left() + slot * double(li) + (slot - groupWidth) / 2 + barWidth * double(si);
            const double y = plot.y(pt.value);
            // Minimum and absolute value let a negative bar hang down from the zero line with a
            // positive height.
            const QRectF bar(x, std::min(y, zero), std::max(barWidth - 1, 0.5), std::abs(zero - y));
            // Corners of 2, or of half the bar where it is narrower or lower than that; a bar
            // too thin for a rounding to show keeps to whole pixels.
            const double radius = std::min({2.0, bar.width() / 2, bar.height() / 2});
            if (radius >= 0.75) {
                p.setBrush(colors[si % colors.size()]);
                p.drawRoundedRect(bar, radius, radius);
            } else {
                // Collected and filled after the loop, so that edge smoothing is switched off once
                // and not for each bar.
                thin.append({bar, si % colors.size()});
            }
        }
        // Thin bars keep to whole pixels: edge smoothing would cost more than the bars.
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        for (const auto& [bar, colour] : std::as_const(thin))
            p.fillRect(bar, colors[colour]);
        p.restore();
    } else {
        QList<QList<QPointF>> lines(seriesCount);
        for (const ChartData::Point& pt : r.points) {
            const qsizetype li = labelIndex.value(pt.label), si = seriesIndex.value(pt.series);
            // Line points sit in the middle of their slot, above the centred label.
            lines[si].append(QPointF(plot.area.left() + slot * (double(li) + 0.5), plot.y(pt.value)));
        }
        // Slots narrower than a pixel: each series as the span it covers in every pixel column,
        // without points, which would only pile up.
        const double pixel = 1 / std::max(1e-6, std::abs(p.deviceTransform().m11()));
        const bool dense = slot < pixel;
        for (qsizetype si = 0; si < lines.size(); ++si) {
            const QColor c = colors[si % colors.size()];
            p.setPen(QPen(c, 2));
            p.setBrush(Qt::NoBrush);
            if (dense) {
                p.save();
                p.setRenderHint(QPainter::Antialiasing, false);
                for (const QRectF& span : columnSpans(lines[si], pixel, 1))
                    p.fillRect(span, c);
                p.restore();
                continue;
            }
            p.drawPath(monotone(lines[si]));
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            for (const QPointF& pt : lines[si])
                p.drawEllipse(pt, 2.1, 2.1);
        }
    }
    // No figures are passed: the legend's layout follows from the names and the size of its box.
    if (showLegend)
        textStrip(p, legendBox, legendStrip, r.series, {}, dark,
                  [&](QPainter& q, const QRectF& box) { legend(q, box, r.series, colors, dark, false); });
}

// Draws the first series alone as a ring with its legend at the right. Sectors and names share one
// index, which is what keeps their colours matched.
void ring(QPainter& p, const QRectF& area, const ChartData::Result& r, bool dark)
{
    const QList<QColor> colors = palette();
    const QString first = r.series.value(0);
    QList<QPair<QString, double>> sectors;
    double total = 0;
    for (const ChartData::Point& pt : r.points) {
        if (pt.series != first)
            continue;
        // A share cannot be negative, so negative and non-finite values count as 0. They stay in
        // the list and keep their name and colour in the legend.
        const double v = std::isfinite(pt.value) && pt.value > 0 ? pt.value : 0;
        sectors.append({pt.label, v});
        total += v / double(std::max<qsizetype>(1, r.points.size())); // scaled: a sum of 1e308s stays finite
    }
    const QRectF legendBox(area.right() - std::min(140.0, area.width() / 3), area.top(), std::min(140.0, area.width() / 3),
                           area.height());
    // What the legend leaves, less a gap of 8. The ring is a circle centred in it, with the
    // shorter side as its diameter.
    const QRectF plot(area.left(), area.top(), std::max(0.0, legendBox.left() - area.left() - 8), area.height());
    const double d = std::min(plot.width(), plot.height());
    const QRectF outer(plot.center().x() - d / 2, plot.center().y() - d / 2, d, d);
    if (total > 0 && d > 2) {
        const double scale = double(std::max<qsizetype>(1, r.points.size()));
        // Qt measures angles anticlockwise from three o'clock: 90 is the top, and the negative
        // sweeps below run clockwise from there.
        double start = 90;
        const QColor surface = Theme::resolve(Theme::surface(), dark);
        // Outlining the sectors in the card's colour is what separates neighbours.
        p.setPen(QPen(surface, 1.5));
        for (qsizetype i = 0; i < sectors.size(); ++i) {
            // Value and total are divided by the same count, which cancels out. For the values 1
            // and 3 the total is 0.5 + 1.5 = 2, and the sweeps are -360 × 0.5 / 2 = -90 and -360 ×
            // 1.5 / 2 = -270.
            const double sweep = -360 * (sectors[i].second / scale) / total;
            if (sweep == 0)
                continue;
            QPainterPath slice;
            slice.moveTo(outer.center());
            slice.arcTo(outer, start, sweep);
            slice.closeSubpath();
            p.setBrush(colors[i % colors.size()]);
            p.drawPath(slice);
            start += sweep;
        }
        // The hole in the card's own colour: cutting it out of every sector took seconds for
        // thousands of them.
        p.setPen(Qt::NoPen);
        p.setBrush(surface);
        // The hole has half the ring's radius; the extra 0.75 is half the outline's width.
        p.drawEllipse(outer.center(), d / 4 + 0.75, d / 4 + 0.75);
    }
    QStringList names;
    for (const auto& s : sectors)
        names.append(s.first);
    // The legend at the trailing side, centred: one name a line.
    const QFont f = font(10);
    const double rowHeight = 16;
    const double top = legendBox.center().y() - rowHeight * double(std::min<qsizetype>(names.size(), 12)) / 2;
    p.setPen(Qt::NoPen);
    // At most 12 names are listed; sectors beyond that are drawn without a name. The top above is
    // computed with the same limit, so the rows stay centred.
    for (qsizetype i = 0; i < names.size() && i < 12; ++i) {
        const double y = top + rowHeight * double(i);
        p.setBrush(colors[i % colors.size()]);
        p.drawEllipse(QRectF(legendBox.left(), y + 4.5, 7, 7));
        line(p, QRectF(legendBox.left() + 11, y, legendBox.width() - 11, rowHeight), names[i], f,
             Theme::resolve(Theme::text2(), dark));
        p.setPen(Qt::NoPen);
    }
}

} // namespace

// The order is the order of the series. Users index it modulo its size, so the sixth series has
// the first colour again.
QList<QColor> palette()
{
    return {Theme::noteColor(QStringLiteral("blue")), Theme::noteColor(QStringLiteral("green")),
            Theme::noteColor(QStringLiteral("yellow")), Theme::noteColor(QStringLiteral("pink")),
            Theme::noteColor(QStringLiteral("gray"))};
}

namespace {

// Takes over the entry, counts its size and drops the oldest entries until the total fits the
// budget. The returned reference holds until a later call drops that entry or the memo is cleared.
const Entry& keep(Entry e)
{
    Memo& m = memo();
    // No picture is counted here: paint adds its bytes when it stores one.
    e.bytes = textBytes(JSONValue(e.tableProps), memoBudget) + textBytes(JSONValue(e.chartProps), memoBudget)
              + resultBytes(e.result);
    m.bytes += e.bytes;
    m.entries.push_front(std::move(e));
    // The newest stays even alone beyond the budget, so that the caller's reference holds.
    while (m.bytes > memoBudget && m.entries.size() > 1) {
        // Subtracted before the entry is destroyed, since its size is stored in it.
        m.bytes -= m.entries.back().bytes;
        m.entries.pop_back();
    }
    return m.entries.front();
}

// The chart's columns and result for its table, kept by the props of both: on a change the
// table is split once, for its default columns and for the result.
const Entry& resolve(const JSONObject& tableProps, const BoardNode& chart)
{
    Memo& m = memo();
    for (auto it = m.entries.begin(); it != m.entries.end(); ++it) {
        // Only derived entries qualify. One made by compute holds columns its caller chose, which
        // need not be those the chart itself would use.
        if (it->derived && it->chartProps == chart.props && it->tableProps == tableProps) {
            m.entries.splice(m.entries.begin(), m.entries, it);
            return m.entries.front();
        }
    }
    const ChartData::Split table = ChartData::split(tableProps);
    const std::optional<qint64> storedLabel = storedChartLabel(chart);
    std::optional<QList<qint64>> storedValues = storedChartValues(chart);
    std::optional<ChartData::Defaults> fallback;
    // Defaults are worked out only if a stored column choice is missing. Whenever one of the two
    // lines below reads the fallback, it has therefore been set.
    if (!storedLabel || !storedValues)
        fallback = ChartData::defaults(table);
    Entry e;
    e.tableProps = tableProps;
    e.chartProps = chart.props;
    e.kind = chartKind(chart);
    e.aggregate = chartAggregate(chart);
    e.label = storedLabel ? *storedLabel : fallback->label;
    e.values = storedValues ? std::move(*storedValues) : fallback->values;
    e.result = ChartData::compute(table, e.kind, e.label, e.values, e.aggregate);
    e.derived = true;
    // The list is ordered from the most recent, so the matches counted first are the newest. From
    // the eighth on they are erased; at most seven remain, and the new entry makes eight.
    qsizetype same = 0;
    for (auto it = m.entries.begin(); it != m.entries.end();) {
        if (it->derived && it->chartProps == chart.props && ++same >= chartHistory) {
            // Keeps the total right, as in keep; the size has to be read before erase destroys the
            // entry.
            m.bytes -= it->bytes;
            it = m.entries.erase(it);
        } else {
            ++it;
        }
    }
    return keep(std::move(e));
}

} // namespace

// Computes for columns given by the caller instead of the chart's own. It may be answered by an
// entry from resolve if all inputs match, while entries made here stay unmarked and resolve passes
// over them. The chart's props are part of the key only and do not enter the calculation. The
// reference holds until the entry is dropped.
const ChartData::Result& compute(const JSONObject& tableProps, const JSONObject& chartProps, ChartData::Kind kind,
                                 qint64 label, const QList<qint64>& values, ChartData::Aggregate aggregate)
{
    Memo& m = memo();
    for (auto it = m.entries.begin(); it != m.entries.end(); ++it) {
        if (it->kind == kind && it->label == label && it->aggregate == aggregate && it->values == values
            && it->chartProps == chartProps && it->tableProps == tableProps) {
            m.entries.splice(m.entries.begin(), m.entries, it);
            return m.entries.front().result;
        }
    }
    Entry e;
    e.tableProps = tableProps;
    e.chartProps = chartProps;
    e.kind = kind;
    e.label = label;
    e.values = values;
    e.aggregate = aggregate;
    e.result = ChartData::compute(tableProps, kind, label, values, aggregate);
    return keep(std::move(e)).result;
}

qsizetype memoEntries() { return qsizetype(memo().entries.size()); }
qsizetype memoBytes() { return memo().bytes; }
void clearMemo()
{
    // Replaces entries, strips, frames and the byte count together. References handed out earlier
    // are invalid afterwards.
    memo() = Memo();
}

// Picks axis marks at multiples of 1, 2 or 5 times a power of ten, at most five of them and with 0
// inside their range. For 0 to 37 a quarter of the span is 9.25, the first step not below it is
// 10, and the marks are 0, 10, 20, 30 and 40.
QList<double> ticks(double low, double high)
{
    // Negative infinity becomes a number near the limit of double; NaN and positive infinity
    // become 0. The upper end is treated the same way mirrored.
    if (!std::isfinite(low))
        low = low < 0 ? -1.7e308 : 0;
    if (!std::isfinite(high))
        high = high > 0 ? 1.7e308 : 0;
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    const double half = high / 2 - low / 2;
    // Data that is all zero, or absent, still gets an axis with some height.
    if (!(half > 0))
        return {0, 1};
    const double raw = half / 2; // a quarter of the span: four intervals, five ticks
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double base = magnitude; std::isfinite(base) && base > 0; base *= 10) {
        for (double m : {1.0, 2.0, 5.0}) {
            const double step = m * base;
            if (!std::isfinite(step) || step < raw)
                continue;
            const double first = std::floor(low / step);
            const double last = std::ceil(high / step);
            // Rounding outwards at both ends can add an interval. For -3 to 37 a step of 10 would
            // run from -10 to 40, five intervals, so the next step is tried: 20 gives -20, 0, 20
            // and 40.
            if (last - first > 4)
                continue;
            QList<double> out;
            for (double i = first; i <= last; ++i) {
                // Multiplied instead of summed up, so rounding errors do not build up from tick to
                // tick.
                const double t = i * step;
                // A multiple beyond the range of double is left out. The comparison with 0 below
                // turns a negative zero into a plain one, so that no sign can reach the label.
                if (std::isfinite(t))
                    out.append(t == 0 ? 0.0 : t);
            }
            if (out.size() >= 2)
                return out;
        }
    }
    // Reached only when no step gives two finite marks, near the limits of double; the ends of the
    // range then serve as the axis.
    return {low, high};
}

// A stored title wins unless it is empty. Otherwise the series names are joined, followed by the
// aggregate in brackets when it is not the sum. Without series the title is empty, and content
// then reserves no row for it.
QString title(const BoardNode& chart, const ChartData::Result& result, ChartData::Aggregate aggregate)
{
    if (const std::optional<QString> t = chart.stringProp(u"title"); t && !t->isEmpty())
        return *t;
    if (result.series.isEmpty())
        return {};
    QString out = result.series.join(QStringLiteral("・"));
    if (aggregate != ChartData::Aggregate::sum)
        out += QStringLiteral("（") + ChartData::label(aggregate) + QStringLiteral("）");
    return out;
}

namespace {

// The card's frame; the painter is left clipped to it.
void frame(QPainter& p, const QRectF& rect, bool dark)
{
    // The border is 1 wide and centred on its path, so the path is inset by half a point to keep
    // the whole border inside the rect. The clip stays set on return; a caller that goes on using
    // the painter has to save and restore around the call.
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.fillPath(card, Theme::resolve(Theme::surface(), dark));
    p.setPen(QPen(Theme::resolve(Theme::line(), dark), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(card);
    p.setClipPath(card);
}

// "framed" says that the painter's image already carries the card, as a copy from framePicture;
// otherwise content draws the frame itself.
void content(QPainter& p, const QRectF& rect, const Board& board, const BoardNode* table, const BoardNode& chart,
             const Entry& kept, bool dark, bool framed);

// The empty card at a few pixel sizes: every picture of a chart starts as a copy of it.
const QImage& framePicture(const QSizeF& size, double scale, const QSize& pixels, bool dark)
{
    // The pixel size is not compared because the caller derives it from size and scale. The
    // reference holds until newer frames push this one out or the memo is cleared.
    std::list<Frame>& frames = memo().frames;
    for (auto it = frames.begin(); it != frames.end(); ++it)
        if (it->size == size && it->scale == scale && it->dark == dark) {
            frames.splice(frames.begin(), frames, it);
            return frames.front().image;
        }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter q(&image);
        q.scale(scale, scale);
        frame(q, QRectF(QPointF(0, 0), size), dark);
    }
    frames.push_front(Frame{std::move(image), size, scale, dark});
    if (frames.size() > 4)
        frames.pop_back();
    return frames.front().image;
}

// What one kept picture may take; larger ones are drawn each time.
constexpr qint64 pictureBudget = 8 * 1024 * 1024;

} // namespace

void paint(QPainter& p, const QRectF& rect, const Board& board, const BoardNode& chart, bool dark)
{
    // The table may have been deleted, or the id may belong to a node of another kind; both end in
    // the placeholder.
    const std::optional<QUuid> tableID = chartTable(chart, board);
    const BoardNode* table = tableID ? board.node(*tableID) : nullptr;
    if (!table || table->kind != NodeKind::table) {
        p.save();
        frame(p, rect, dark);
        placeholder(p, rect.adjusted(14, 14, -14, -14), QStringLiteral("元の表がありません"),
                    QStringLiteral("tablecells.badge.ellipsis"), dark);
        p.restore();
        return;
    }
    // The entry is an element of the memo's own non-const list, so writing its picture through the
    // cast is valid. Only the picture fields and the byte count are changed; the key and the
    // result stay as they are.
    Entry& kept = const_cast<Entry&>(resolve(table->props, chart));
    // Drawn once per result, size, pixel scale and appearance, then copied: a board redrawn
    // for an edit elsewhere costs a chart no more than its picture.
    const QTransform t = p.deviceTransform();
    const double scale = t.m11();
    const QSize pixels(int(std::ceil(rect.width() * scale)), int(std::ceil(rect.height() * scale)));
    // The same conditions on the transform as in textStrip, plus the size limit. At 4 bytes a
    // pixel, 8 MiB holds 2,097,152 pixels: 1600 × 1200 is kept, 1800 × 1200 is drawn each time.
    // The product is formed in 64 bits so that it cannot overflow an int.
    const bool keepable = t.m12() == 0 && t.m21() == 0 && scale > 0 && t.m22() == scale && scale <= 8 &&
                          pixels.width() > 0 && pixels.height() > 0 &&
                          qint64(pixels.width()) * pixels.height() * 4 <= pictureBudget;
    if (!keepable) {
        content(p, rect, board, table, chart, kept, dark, false);
        return;
    }
    if (kept.picture.isNull() || kept.pictureSize != rect.size() || kept.pictureScale != scale || kept.pictureDark != dark) {
        Memo& m = memo();
        QImage picture;
        // The chart's picture for its table's earlier props lends its pixels: one picture a
        // chart, and no fresh allocation for each edit of its table.
        for (Entry& other : m.entries)
            if (&other != &kept && other.derived && other.picture.size() == pixels && other.chartProps == chart.props) {
                // The bytes leave the other entry and the total together with the pixels; they are
                // counted again below for the entry that receives them.
                picture = std::move(other.picture);
                other.picture = QImage();
                other.bytes -= picture.sizeInBytes();
                m.bytes -= picture.sizeInBytes();
                break;
            }
        const QImage& empty = framePicture(rect.size(), scale, pixels, dark);
        // Only a picture of equal size and format can be overwritten in place, because the copy
        // below assumes the same memory layout.
        if (picture.size() != pixels || picture.format() != empty.format()) {
            picture = empty.copy();
        } else {
            uchar* bits = picture.bits(); // detaches a shared picture
            // Replaces every pixel, so nothing of the earlier drawing shows through.
            std::memcpy(bits, empty.constBits(), std::size_t(empty.sizeInBytes()));
        }
        {
            QPainter q(&picture);
            q.scale(scale, scale);
            // Moves the rect's corner to the image's origin, so that content can work in the same
            // coordinates as when it draws directly. Set after the scale, the offset counts in
            // unscaled units.
            q.translate(-rect.topLeft());
            content(q, rect, board, table, chart, kept, dark, true);
        }
        // Size of the picture being replaced, 0 if there is none. Only the difference is added, so
        // redrawing at the same size leaves the totals unchanged. The budget is not enforced here
        // but at the next keep.
        const qsizetype before = kept.picture.sizeInBytes();
        kept.picture = std::move(picture);
        kept.pictureSize = rect.size();
        kept.pictureScale = scale;
        kept.pictureDark = dark;
        const qsizetype grown = kept.picture.sizeInBytes() - before;
        kept.bytes += grown;
        memo().bytes += grown;
    }
    p.drawImage(QRectF(rect.topLeft(), QSizeF(pixels) / scale), kept.picture);
}

namespace {

// Lays out the inside of the card: the heading takes room from the top, the note on skipped cells
// from the bottom, and the chart or a placeholder gets what is left in the middle.
void content(QPainter& p, const QRectF& rect, const Board& board, const BoardNode* table, const BoardNode& chart,
             const Entry& kept, bool dark, bool framed)
{
    p.save();
    if (framed) {
        // The rounded card is already in the image, so clipping to the plain rect is enough.
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(rect);
    } else {
        frame(p, rect, dark);
    }
    const QRectF inside = rect.adjusted(14, 14, -14, -14);
    const ChartData::Kind kind = kept.kind;
    const ChartData::Aggregate aggregate = kept.aggregate;
    const QList<qint64>& values = kept.values;
    const ChartData::Result& result = kept.result;
    const QString heading = title(chart, result, aggregate);
    QRectF main = inside;
    // A single number shows the result's caption right above it, so it gets no heading.
    if (!heading.isEmpty() && kind != ChartData::Kind::number) {
        line(p, QRectF(inside.left(), inside.top(), inside.width(), 18), heading, font(13, QFont::DemiBold),
             Theme::resolve(Theme::text(), dark));
        main.setTop(inside.top() + 18 + 8);
    }
    if (result.skipped > 0) {
        const QRectF note(inside.left(), inside.bottom() - 14, inside.width(), 14);
        line(p, note, UIText::l(QStringLiteral("数でないセル %lld 件は除きました"), {qint64(result.skipped)}), font(10.5),
             Theme::resolve(Theme::text3(), dark));
        main.setBottom(note.top() - 8);
    }
    // Asked first because without value columns no kind has anything to show, the single number
    // included.
    if (values.isEmpty()) {
        placeholder(p, main, QStringLiteral("数の列がありません"), QStringLiteral("number"), dark);
    } else if (kind == ChartData::Kind::number) {
        // Caption, figure and source line are placed around the middle: the figure is 48 high and
        // centred on it, the caption ends 2 above the figure and the source line begins 2 below.
        const double mid = main.center().y();
        line(p, QRectF(main.left(), mid - 42, main.width(), 16), result.caption, font(12), Theme::resolve(Theme::text2(), dark));
        QFont big = font(40, QFont::DemiBold);
        const QString total = ChartData::format(result.total.value_or(0));
        const double width = QFontMetricsF(big).horizontalAdvance(total);
        if (width > main.width() && width > 0)
            big.setPointSizeF(std::max(16.0, 40 * main.width() / width));
        // A figure too wide at 40 points has been shrunk in proportion: 320 wide in a space of 200
        // gives 40 × 200 / 320 = 25 points. Below 16 points it shrinks no further, and line()
        // elides the rest.
        line(p, QRectF(main.left(), mid - 24, main.width(), 48), total, big, Theme::resolve(Theme::text(), dark));
        line(p, QRectF(main.left(), mid + 26, main.width(), 16),
             UIText::l(QStringLiteral("「%@」から"), {board.displayName(table->id)}), font(11),
             Theme::resolve(Theme::text3(), dark));
    } else if (!result.points.isEmpty()) {
        if (kind == ChartData::Kind::pie)
            ring(p, main, result, dark);
        else
            bars(p, main, result, kind, dark);
    } else {
        // There are value columns but the result has no points, which is a different message from
        // having no such column.
        placeholder(p, main, QStringLiteral("数が入っていません"), QStringLiteral("chart.bar"), dark);
    }
    p.restore();
}

} // namespace

} // namespace ChartNodeView

} // namespace wexly
