// SPDX-License-Identifier: GPL-3.0-or-later
// Timeline columns and the swimlane grid laid out from the cards themselves, with the
// downward variants obtained by transposing.
#include "domain/layout/LayoutEngine.h"

#include "domain/core/TextTrimming.h"

#include <algorithm>

namespace wexly::LayoutEngine {

namespace {

constexpr double emptyColumnWidth = 160;
constexpr double emptyColumnDepth = 60;
constexpr double leastStepWidth = 140;
constexpr double leastLaneHeight = 60;
constexpr double timelineAxis = 30;
constexpr double timelineAxisDown = 100;
constexpr double laneLabelWidth = 120;
constexpr double laneHeaderHeight = 30;

QString trimmedName(const BoardNode& node, QStringView key)
{
    const std::optional<QString> value = node.stringProp(key);
    return value ? trimmedBlanks(*value) : QString();
}

bool runsDown(const BoardNode& frame) { return frame.stringProp(u"direction") == QLatin1StringView("down"); }

void sortByReading(QList<BoardNode>& nodes)
{
    std::stable_sort(nodes.begin(), nodes.end(), &readingOrder);
}

// The band names of one axis, each with its cell: the place of the first band of that name.
struct Names {
    explicit Names(const QStringList& declared) : names(declared)
    {
        cells.reserve(names.size());
        m_first.reserve(names.size());
        for (const QString& name : std::as_const(names))
            cells.append(place(name, cells.size()));
    }

    // The cell of a name, appending a band for a new one.
    qsizetype cell(const QString& name)
    {
        if (const auto known = m_first.constFind(QStringView(name)); known != m_first.cend())
            return *known - 1;
        const qsizetype at = names.size();
        names.append(name);
        cells.append(at);
        m_first.insert(QStringView(names.last()), at + 1);
        return at;
    }

    // The unnamed band moves to the end (it occurs at most once: declared names are never
    // empty); an empty list becomes the one unnamed band. Cells given out are renumbered.
    void settle(QList<qsizetype>& given)
    {
        const qsizetype empty = names.indexOf(QString());
        if (empty >= 0 && names.size() > 1) {
            const qsizetype last = names.size() - 1;
            const auto moved = [&](qsizetype i) { return i == empty ? last : i > empty ? i - 1 : i; };
            names.removeAt(empty);
            names.append(QString());
            cells.removeAt(empty);
            cells.append(empty);
            for (qsizetype& c : cells)
                c = moved(c);
            for (qsizetype& c : given)
                c = moved(c);
        }
        if (names.isEmpty()) {
            names.append(QString());
            cells.append(0);
        }
    }

    QStringList names;
    QList<qsizetype> cells; // per band

private:
    // The first place of the name, which becomes `next` when it is new.
    qsizetype place(const QString& name, qsizetype next)
    {
        qsizetype& slot = m_first[QStringView(name)];
        if (slot == 0)
            slot = next + 1;
        return slot - 1;
    }
    // Views of the texts in `names`, whose characters stay where they are while the list
    // grows; place + 1.
    QHash<QStringView, qsizetype> m_first;
};

} // namespace

QList<TimelineColumn> timelineColumns(const QList<BoardNode>& nodes, const QStringList& points)
{
    QList<TimelineColumn> columns;
    QHash<QString, qsizetype> indexed;
    for (const QString& name : points) {
        if (!indexed.contains(name))
            indexed.insert(name, columns.size());
        columns.append({name, {}, 0, 0});
    }
    for (const BoardNode& node : nodes) {
        const QString when = trimmedName(node, u"when");
        if (when.isEmpty()) {
            columns.append({QString(), {node}, 0, 0});
            continue;
        }
        const auto found = indexed.constFind(when);
        if (found != indexed.cend()) {
            columns[*found].items.append(node);
            continue;
        }
        indexed.insert(when, columns.size());
        columns.append({when, {node}, 0, 0});
    }
    return columns;
}

TimelinePlacement timeline(const QList<BoardNode>& nodes, Point origin, double gap, const QStringList& points,
                           double axis)
{
    TimelinePlacement out;
    out.columns = timelineColumns(nodes, points);
    const double top = origin.y + axis;
    double x = origin.x, bottom = top;
    for (TimelineColumn& column : out.columns) {
        double w = column.items.isEmpty() ? emptyColumnWidth : 0;
        for (const BoardNode& item : column.items)
            w = std::max(w, item.frame.width());
        column.x = x;
        column.width = w;
        double y = top;
        for (const BoardNode& item : column.items) {
            if (hasLabel(item))
                y += labelHeight;
            out.rects.insert(item.id, Rect(x, y, item.frame.width(), item.frame.height()));
            y += gap + item.frame.height();
        }
        if (column.items.isEmpty())
            y = top + emptyColumnDepth;
        else
            y -= gap;
        bottom = std::max(bottom, y);
        x += 2 * gap + w;
    }
    out.contentSize = {std::max(x - 2 * gap - origin.x, 0.0), std::max(bottom - origin.y, 0.0)};
    return out;
}

LanesGrid lanesGridCore(const BoardNode& frame, const QList<BoardNode>& children, double labelWidth,
                        double headerHeight)
{
    const double g = frame.layoutGap(), p = frame.layoutPadding();
    QStringList lanes = frame.names(u"lanes"), steps = frame.names(u"steps");
    // Each name once: declared names first, then new ones in the order the children use them.
    // A band's cell is the first band of its name; each name is hashed once.
    Names laneNames(lanes), stepNames(steps);
    QList<qsizetype> laneOf, stepOf;
    laneOf.reserve(children.size());
    stepOf.reserve(children.size());
    for (const BoardNode& c : children) {
        laneOf.append(laneNames.cell(trimmedName(c, u"lane")));
        stepOf.append(stepNames.cell(trimmedName(c, u"step")));
    }
    // The unnamed band goes last; an empty list becomes the one unnamed band.
    laneNames.settle(laneOf);
    stepNames.settle(stepOf);
    lanes = laneNames.names;
    steps = stepNames.names;

    // Only the cells that hold cards, by (lane, step) in child order: a grid of every lane by
    // every step would grow with their product.
    const qsizetype stepCount = steps.size();
    QHash<std::pair<qsizetype, qsizetype>, QList<qsizetype>> cells;
    QList<std::pair<qsizetype, qsizetype>> cellOrder;
    for (qsizetype i = 0; i < children.size(); ++i) {
        const std::pair key{laneOf[i], stepOf[i]};
        QList<qsizetype>& cell = cells[key];
        if (cell.isEmpty())
            cellOrder.append(key);
        cell.append(i);
    }

    // A name declared twice names one cell: every band of that name is as wide or tall as the
    // cell needs, and its cards show in the last band of each name.
    QList<double> cellWidth(stepCount, leastStepWidth), cellHeight(lanes.size(), leastLaneHeight);
    for (const auto& key : std::as_const(cellOrder)) {
        const QList<qsizetype>& cell = cells.value(key);
        double stack = 0;
        for (qsizetype k = 0; k < cell.size(); ++k) {
            const BoardNode& c = children[cell[k]];
            cellWidth[key.second] = std::max(cellWidth[key.second], c.frame.width());
            stack += c.frame.height() + (hasLabel(c) ? labelHeight : 0) + (k > 0 ? g : 0);
        }
        cellHeight[key.first] = std::max(cellHeight[key.first], stack);
    }
    QList<double> widths(stepCount), heights(lanes.size());
    QList<qsizetype> lastStep(stepCount), lastLane(lanes.size());
    for (qsizetype s = 0; s < stepCount; ++s) {
        widths[s] = cellWidth[stepNames.cells[s]];
        lastStep[stepNames.cells[s]] = s;
    }
    for (qsizetype l = 0; l < lanes.size(); ++l) {
        heights[l] = cellHeight[laneNames.cells[l]];
        lastLane[laneNames.cells[l]] = l;
    }

    LanesGrid grid;
    grid.steps.reserve(stepCount);
    grid.lanes.reserve(lanes.size());
    const Rect f = frame.frame.standardized();
    double x = f.minX() + p + labelWidth;
    for (qsizetype s = 0; s < stepCount; ++s) {
        grid.steps.append({steps[s], x, widths[s]});
        x += widths[s] + 2 * g;
    }
    double y = f.minY() + p + headerHeight;
    for (qsizetype l = 0; l < lanes.size(); ++l) {
        grid.lanes.append({lanes[l], y, heights[l]});
        y += heights[l] + 2 * g;
    }
    for (const auto& key : std::as_const(cellOrder)) {
        const LanesGrid::Band& lane = grid.lanes[lastLane[key.first]];
        const LanesGrid::Band& step = grid.steps[lastStep[key.second]];
        double itemY = lane.start;
        for (const qsizetype i : cells.value(key)) {
            const BoardNode& c = children[i];
            if (hasLabel(c))
                itemY += labelHeight;
            grid.rects.insert(c.id, Rect(step.start, itemY, c.frame.width(), c.frame.height()));
            itemY += c.frame.height() + g;
        }
    }
    double widthSum = 0, heightSum = 0;
    for (double w : widths)
        widthSum += w;
    for (double h : heights)
        heightSum += h;
    grid.contentSize = {labelWidth + widthSum + 2 * g * double(stepCount - 1),
                        headerHeight + heightSum + 2 * g * double(lanes.size() - 1)};
    return grid;
}

TimelinePlacement legacyTimeline(const BoardNode& frame, const QList<BoardNode>& ordered)
{
    const Rect f = frame.frame.standardized();
    const double pad = frame.layoutPadding();
    const Point o{f.minX() + pad, f.minY() + pad};
    const double gap = frame.layoutGap();
    const QStringList points = frame.names(u"points");
    if (!runsDown(frame))
        return timeline(ordered, o, gap, points, timelineAxis);

    QList<BoardNode> turned = transposed(ordered, o);
    sortByReading(turned);
    TimelinePlacement laid = timeline(turned, o, gap, points, timelineAxisDown);
    TimelinePlacement out;
    for (TimelineColumn column : laid.columns) {
        column.x = o.y + (column.x - o.x);
        out.columns.append(std::move(column));
    }
    for (auto it = laid.rects.cbegin(); it != laid.rects.cend(); ++it)
        out.rects.insert(it.key(), transpose(it.value(), o));
    out.contentSize = {laid.contentSize.height, laid.contentSize.width};
    out.vertical = true;
    return out;
}

LanesGrid legacyLanesGrid(const BoardNode& frame, const QList<BoardNode>& children)
{
    if (!runsDown(frame))
        return lanesGridCore(frame, children, laneLabelWidth, laneHeaderHeight);

    const Rect f = frame.frame.standardized();
    const Point p{f.minX(), f.minY()};
    BoardNode turnedFrame = frame;
    turnedFrame.frame = transpose(f, p);
    QList<BoardNode> turned = transposed(children, p);
    sortByReading(turned);
    const LanesGrid laid = lanesGridCore(turnedFrame, turned, laneHeaderHeight, laneLabelWidth);

    LanesGrid out;
    for (const LanesGrid::Band& lane : laid.lanes)
        out.lanes.append({lane.name, p.x + (lane.start - p.y), lane.length});
    for (const LanesGrid::Band& step : laid.steps)
        out.steps.append({step.name, p.y + (step.start - p.x), step.length});
    for (auto it = laid.rects.cbegin(); it != laid.rects.cend(); ++it)
        out.rects.insert(it.key(), transpose(it.value(), p));
    out.contentSize = {laid.contentSize.height, laid.contentSize.width};
    out.vertical = true;
    return out;
}

} // namespace wexly::LayoutEngine
