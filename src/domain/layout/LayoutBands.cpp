// SPDX-License-Identifier: GPL-3.0-or-later
// Timeline columns and the swimlane grid laid out from the cards themselves, with the
// downward variants obtained by transposing.
#include "layout/LayoutEngine.h"

#include "core/TextTrimming.h"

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
    QHash<QString, qsizetype> laneIndex, stepIndex;
    const auto indexNames = [](const QStringList& names, QHash<QString, qsizetype>& index) {
        for (qsizetype i = 0; i < names.size(); ++i)
            if (!index.contains(names[i]))
                index.insert(names[i], i);
    };
    indexNames(lanes, laneIndex);
    indexNames(steps, stepIndex);
    QList<QString> laneOf, stepOf;
    laneOf.reserve(children.size());
    stepOf.reserve(children.size());
    for (const BoardNode& c : children) {
        laneOf.append(trimmedName(c, u"lane"));
        stepOf.append(trimmedName(c, u"step"));
        if (!laneIndex.contains(laneOf.last())) {
            laneIndex.insert(laneOf.last(), lanes.size());
            lanes.append(laneOf.last());
        }
        if (!stepIndex.contains(stepOf.last())) {
            stepIndex.insert(stepOf.last(), steps.size());
            steps.append(stepOf.last());
        }
    }
    // The unnamed band goes last; an empty list becomes the one unnamed band.
    const auto settle = [](QStringList& names, QHash<QString, qsizetype>& index) {
        const qsizetype empty = names.indexOf(QString());
        if (empty >= 0 && names.size() > 1) {
            names.removeAt(empty);
            names.append(QString());
        }
        if (names.isEmpty())
            names.append(QString());
        index.clear();
        for (qsizetype i = names.size() - 1; i >= 0; --i)
            index.insert(names[i], i);
    };
    settle(lanes, laneIndex);
    settle(steps, stepIndex);

    // Only the cells that hold cards, by (lane, step) in child order: a grid of every lane by
    // every step would grow with their product.
    const qsizetype stepCount = steps.size();
    QHash<std::pair<qsizetype, qsizetype>, QList<qsizetype>> cells;
    QList<std::pair<qsizetype, qsizetype>> cellOrder;
    for (qsizetype i = 0; i < children.size(); ++i) {
        const std::pair key{laneIndex.value(laneOf[i]), stepIndex.value(stepOf[i])};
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
        widths[s] = cellWidth[stepIndex.value(steps[s])];
        lastStep[stepIndex.value(steps[s])] = s;
    }
    for (qsizetype l = 0; l < lanes.size(); ++l) {
        heights[l] = cellHeight[laneIndex.value(lanes[l])];
        lastLane[laneIndex.value(lanes[l])] = l;
    }

    LanesGrid grid;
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
