// SPDX-License-Identifier: GPL-3.0-or-later
// Flow rows and balanced columns.
#include "domain/layout/LayoutEngine.h"

#include "domain/content/PropReading.h"
#include "domain/geometry/LayoutCore.h"
#include "domain/slides/Slides.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace wexly::LayoutEngine {

namespace {

// Turns a list of already sized children into positions, either as rows that wrap at a width limit
// or as columns of balanced height. Both arrangements work in two steps: the list is first cut
// into consecutive runs, then each run is placed from the origin, so children keep the order the
// caller gave them. The limit for wrapping can come from flowLimit, while columns works out its
// own count before LayoutCore makes the cuts. Linked neighbours get extra space and labelled
// children get room above. The children are only read; the result carries rectangles by id and a
// content size measured from the origin.
constexpr double columnItemSpacing = 16;
constexpr double aspectLimit = 1.2;
constexpr double fitTolerance = 0.001;

bool isLinked(const Links& links, const BoardNode& p, const BoardNode& n)
{
    return !links.isEmpty() && links.contains(Link(p.id, n.id));
}

} // namespace

// Adds the widths of the widest children, as many as there are columns, and the gaps between them,
// so that many unlinked children fit in one row whichever they are. Widths 100, 300 and 200 with
// two columns and a gap of 10 give 300 + 200 + 10 = 510.
double flowLimit(const QList<BoardNode>& children, int columns, double gap)
{
    if (children.isEmpty())
        return 0;
    std::vector<double> widths;
    widths.reserve(size_t(children.size()));
    for (const BoardNode& c : children)
        widths.push_back(c.frame.width());
    // The count stays between 1 and the number of children, which keeps the partial sort in range
    // and n - 1 from wrapping around below zero.
    const size_t n = size_t(std::min<qsizetype>(children.size(), std::max(columns, 1)));
    std::partial_sort(widths.begin(), widths.begin() + qsizetype(n), widths.end(), std::greater<>());
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += widths[i];
    return sum + gap * double(n - 1);
}

// Rows are settled before anything is placed, because a row's height, label band, notes band and
// links to the row above depend on all of its members.
Placed flow(const QList<BoardNode>& children, Point origin, double limit, const Links& links, double gap,
            LayoutAlign align, std::optional<double> rowGap, bool hidesNotes)
{
    Placed out;
    // Rows as runs [start, end) of the children.
    std::vector<qsizetype> starts;
    double rowWidth = 0;
    for (qsizetype i = 0; i < children.size(); ++i) {
        const double w = children[i].frame.width();
        if (i == 0) {
            starts.push_back(0);
            rowWidth = w;
            continue;
        }
        const double space = gap + (isLinked(links, children[i - 1], children[i]) ? linkSpace : 0);
        // The comparison is strict, so a row that exactly reaches the limit stays whole: with a
        // limit of 510, 300 + 10 + 200 does not break. A child wider than the limit gets a row to
        // itself.
        if (limit < rowWidth + space + w) {
            starts.push_back(i);
            rowWidth = w;
        } else {
            rowWidth += space + w;
        }
    }

    double y = origin.y, right = origin.x;
    for (size_t r = 0; r < starts.size(); ++r) {
        const qsizetype first = starts[r];
        const qsizetype last = r + 1 < starts.size() ? starts[r + 1] : children.size();
        if (r > 0) {
            y += rowGap.value_or(gap);
            bool rowsLinked = false;
            // Only the row directly above is searched for links into this one, and the search
            // stops at the first hit, as the extra space is added once however many links cross.
            for (qsizetype i = starts[r - 1]; i < first && !rowsLinked && !links.isEmpty(); ++i)
                for (qsizetype j = first; j < last && !rowsLinked; ++j)
                    rowsLinked = links.contains(Link(children[i].id, children[j].id));
            if (rowsLinked)
                y += linkSpace;
        }
        double rowHeight = 0, notes = 0;
        bool anyLabel = false;
        for (qsizetype i = first; i < last; ++i) {
            rowHeight = std::max(rowHeight, children[i].frame.height());
            anyLabel = anyLabel || hasLabel(children[i]);
            if (!hidesNotes)
                notes = std::max(notes, Slides::notesBand(children[i]));
        }
        // One labelled child lowers the whole row, so the tops of its members still line up.
        if (anyLabel)
            y += labelHeight;
        double x = origin.x;
        for (qsizetype i = first; i < last; ++i) {
            const BoardNode& c = children[i];
            if (i > first)
                x += gap + (isLinked(links, children[i - 1], c) ? linkSpace : 0);
            double h = c.frame.height(), top = y;
            // Under stretch, a child that cannot be stretched keeps its own height at the top of
            // the row. Centring a child 40 high in a row of 100 puts it 30 below the row's top.
            if (align == LayoutAlign::stretch && stretchable(c))
                h = rowHeight;
            else if (align == LayoutAlign::center)
                top = y + (rowHeight - h) / 2;
            out.rects.insert(c.id, Rect(x, top, c.frame.width(), h));
            x += c.frame.width();
        }
        right = std::max(right, x);
        // The tallest notes band is reserved below the row, and it counts towards the content
        // height after the last row too.
        y += rowHeight + notes;
    }
    out.contentSize = {std::max(right - origin.x, 0.0), std::max(y - origin.y, 0.0)};
    return out;
}

Placed columns(const QList<BoardNode>& children, Point origin, double gap, const Links& links, LayoutAlign align,
               std::optional<double> maxHeight, std::optional<double> availableWidth)
{
    Placed out;
    const qsizetype n = children.size();
    if (n == 0)
        return out;

    // W is the widest child, S the sum of the block heights with labels, and T the tallest block.
    // The choice of column count below rests on these three.
    double W = 0, S = 0, T = 0;
    std::vector<double> blocks;
    blocks.reserve(size_t(n));
    for (const BoardNode& c : children) {
        W = std::max(W, c.frame.width());
        const double h = c.frame.height() + (hasLabel(c) ? labelHeight : 0);
        blocks.push_back(h);
        S += h;
        T = std::max(T, h);
    }

    qsizetype k = 1;
    std::optional<qsizetype> wanted; // the count before fitting into the available width
    if (maxHeight && *maxHeight > 0) {
        // With k columns there are n - k gaps inside them, so S + gap * (n - k) must fit in k
        // heights; solved for k, this is the quotient. Four blocks totalling 400 with a gap of 20
        // and a height of 220 give 480 / 240 = 2. Using T as the least height keeps one tall block
        // from asking for more columns.
        const double u = std::ceil((gap * double(n) + S) / (gap + std::max(T, *maxHeight)));
        // A count beyond n is cut to n below; the comparison also keeps NaN out.
        const qsizetype m = u >= double(n) ? n : std::max<qsizetype>(qsizetype(u >= 1 ? u : 1), 1);
        if (availableWidth)
            wanted = m;
        else
            k = std::min(m, n);
    } else if (availableWidth) {
        wanted = n;
    } else {
        const double H = gap * double(n - 1) + S;
        // Estimated height over width for c columns, never flatter than the tallest block allows.
        // A total width of 1 or less is not divided by. With W 200, a gap of 20 and H 600, one
        // column gives 3 and two give 300 / 420, about 0.71, so two are chosen.
        const auto aspect = [&](double c) {
            const double dividend = std::max(T, H / c);
            const double divisor = c * W + (c - 1) * gap;
            return divisor <= 1 ? dividend : dividend / divisor;
        };
        if (n == 1 || aspect(1) <= aspectLimit)
            k = 1;
        else if (n == 2 || aspect(2) <= aspectLimit)
            k = 2;
        else if (n == 3 || aspect(3) <= aspectLimit)
            k = 3;
        else
            k = 4;
    }
    if (wanted) {
        const double A = *availableWidth;
        // Written as a negation so that NaN lands here as well; without a positive width, the
        // wanted count is not reduced by width.
        if (!(A > 0)) {
            k = std::min(*wanted, n);
        } else {
            // c columns need c * W + (c - 1) * gap, hence the gap added on both sides of the
            // division: a width of 420 with W 200 and a gap of 20 gives 440 / 220 = 2. The
            // tolerance keeps a rounding error from losing a column that just fits.
            const double f = std::floor((A + gap) / (gap + W) + fitTolerance);
            // The quotient is cut to n while still a double, so a huge one is never converted to
            // an integer. One column remains even when its width does not fit.
            k = f < 1 ? 1 : std::min({*wanted, qsizetype(std::min(f, double(n))), n});
        }
    }
    k = std::clamp<qsizetype>(k, 1, n);

    const std::vector<int> starts = LayoutCore::balancedColumns(blocks, gap, int(k));

    double x = origin.x, tallest = 0;
    for (size_t col = 0; col < starts.size(); ++col) {
        const qsizetype first = starts[col];
        const qsizetype last = col + 1 < starts.size() ? starts[col + 1] : n;
        double y = origin.y;
        for (qsizetype i = first; i < last; ++i) {
            const BoardNode& c = children[i];
            // The top child of a column gets neither item spacing, link space nor its marginTop,
            // only room for its label, so columns start level.
            if (i == first) {
                if (hasLabel(c))
                    y += labelHeight;
            } else {
                y += hasLabel(c) ? columnItemSpacing + labelHeight : columnItemSpacing;
                if (isLinked(links, children[i - 1], c))
                    y += linkSpace;
                y += finiteNumber(c.props, u"marginTop").value_or(0);
            }
            double w = W, ox = 0;
            if (!(align == LayoutAlign::stretch && stretchable(c))) {
                w = c.frame.width();
                ox = align == LayoutAlign::center ? (W - w) / 2 : 0;
            }
            // Text given a new width wraps differently, so its height is measured again. The next
            // child starts below this height, not below the block height used for balancing.
            const double h = c.kind == NodeKind::text ? fittedTextHeight(c, w) : c.frame.height();
            out.rects.insert(c.id, Rect(x + ox, y, w, h));
            y += h;
        }
        tallest = std::max(tallest, y - origin.y);
        x += gap + W;
    }
    // The loop adds a gap after the last column as well, which is taken off here.
    out.contentSize = {std::max(x - origin.x - gap, 0.0), tallest};
    return out;
}

} // namespace wexly::LayoutEngine
