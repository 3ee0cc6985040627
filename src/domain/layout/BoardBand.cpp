// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/layout/BoardBand.h"

#include "domain/board/BoardMode.h"
#include "domain/core/EnumNames.h"
#include "domain/layout/NodeMoves.h"

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Turns swimlane and timeline frames into a grid of step bands along the flow and lane bands
// across it, and keeps the cards inside in agreement with that grid. relayoutBand first settles
// the band sizes, from the stored props or from the cards, then grows them around the cards,
// shifts the cards by that growth and last writes names, sizes and frame back. The geometry
// functions take a frame or a grid and change neither, so lanesGrid and bandSpot can answer
// without editing the board. Edits go through one BandEditor, which gathers the touched ids, and
// nodes are looked up again after a move.
constexpr double leastBand = 60;
constexpr double swimlaneLaneSize = 160;
constexpr double timelineLaneSize = 200;
constexpr double stepSize = 200;
constexpr double cellRoom = 24;
constexpr double slackTolerance = 0.5;
constexpr double legacySlackTolerance = 1;
constexpr double emptyCellInset = 12;
constexpr double stackGap = 16;

bool isTimeline(const BoardNode& frame) { return mode(frame) == BoardMode::timeline; }

bool runsDown(const BoardNode& frame) { return modeDirection(frame) == ModeDirection::down; }

double laneFallback(const BoardNode& frame) { return isTimeline(frame) ? timelineLaneSize : swimlaneLaneSize; }

// The names decide the length: a name without a size gets 0, because QList::value returns a
// default for an index out of range, and surplus sizes are dropped.
QList<LayoutEngine::BandSize> paired(const QStringList& names, const QList<double>& sizes)
{
    QList<LayoutEngine::BandSize> out;
    out.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        out.append({names[i], sizes.value(i)});
    return out;
}

JSONValue numberArray(const QList<double>& values)
{
    JSONArray array;
    array.reserve(values.size());
    for (double v : values)
        array.append(JSONValue(v));
    return JSONValue(std::move(array));
}

// How far each band moves when the bands before it change size.
QList<double> bandShifts(const QList<double>& before, const QList<double>& after)
{
    // Sizes {200, 200, 200} becoming {250, 200, 300} give shifts {0, 50, 50}: the first band stays
    // put, and the last band's own growth moves nothing.
    QList<double> out(before.size(), 0);
    for (qsizetype i = 1; i < before.size() && i < after.size(); ++i)
        out[i] = out[i - 1] + (after[i - 1] - before[i - 1]);
    return out;
}

// Which way the grid's axes run: along is x when the frame runs right.
struct Axes {
    bool down;
    double along(Size s) const { return down ? s.height : s.width; }
    double across(Size s) const { return down ? s.width : s.height; }
};

// The board edits of one relayout: moves carry a card's contents along and every change
// is noted in the touched set.
struct BandEditor {
    Board& board;
    const Board::Index& index;
    NodeWrites* writes;
    IdSet touched;

    BoardNode* at(const QUuid& id) { return nodeAt(board, index, id); }
    BoardNode* changing(const QUuid& id) { return changingAt(board, index, id, writes); }

    // Zero offsets and ids that are not on the board are skipped here, so callers can pass each
    // computed shift without testing it first.
    void move(const QUuid& id, double dx, double dy)
    {
        if ((dx != 0 || dy != 0) && at(id))
            shiftWithContents(board, index, id, dx, dy, true, touched, writes);
    }
};

} // namespace

// This one key decides between stored and derived sizes in lanesGrid and relayoutBand; "laneSizes"
// alone does not make a frame count as stored.
bool hasBandSizes(const BoardNode& node) { return node.props.contains(u"stepSizes"); }

namespace LayoutEngine {

BandNames bandNames(const BoardNode& frame)
{
    // The single lane has an empty name, which gives a timeline a lane to place cards in even when
    // it has no points yet.
    if (isTimeline(frame))
        return {{QString()}, frame.names(u"points")};
    return {frame.names(u"lanes"), frame.names(u"steps")};
}

QList<double> sizes(const BoardNode& frame, QStringView key, qsizetype count, double fallback)
{
    QList<double> values;
    if (const JSONValue* stored = frame.props.find(key); stored && stored->isArray()) {
        for (const JSONValue& entry : stored->array()) {
            // Entries that are not finite numbers are dropped before sizes are matched to bands,
            // so later numbers move up. With count 3 and fallback 200, [100, "x", 40] gives 100,
            // 60, 200.
            const std::optional<double> v = entry.doubleValue();
            if (v && std::isfinite(*v))
                values.append(*v);
        }
    }
    QList<double> out;
    // A negative count reserves nothing and yields an empty list.
    out.reserve(std::max<qsizetype>(count, 0));
    for (qsizetype i = 0; i < count; ++i)
        out.append(i < values.size() ? std::max(values[i], leastBand) : fallback);
    return out;
}

BandHeaders bandHeaders(const BoardNode& frame)
{
    const bool down = runsDown(frame);
    if (isTimeline(frame))
        return {down ? 100.0 : 30.0, 0};
    // The order is step, then lane. A swimlane running down shows step names in a column 120 wide
    // and lane names in a row 30 high; running right swaps the two roles. bandOrigin depends on
    // this pairing.
    return down ? BandHeaders{120, 30} : BandHeaders{30, 120};
}

Point bandOrigin(const BoardNode& frame)
{
    // Standardized first, so that a frame with negative width or height still yields a top-left
    // corner. With padding 20 and a frame at (0, 0), a swimlane running right has its first cell
    // at (140, 50), and a timeline running right at (20, 50).
    const Rect f = frame.frame.standardized();
    const double pad = frame.layoutPadding();
    const BandHeaders h = bandHeaders(frame);
    if (runsDown(frame))
        return {f.minX() + pad + h.step, f.minY() + pad + h.lane};
    return {f.minX() + pad + h.lane, f.minY() + pad + h.step};
}

LanesGrid bandGrid(const BoardNode& frame, const QList<BandSize>& lanes, const QList<BandSize>& steps)
{
    const Point o = bandOrigin(frame);
    const bool down = runsDown(frame);
    LanesGrid grid;
    grid.vertical = down;
    grid.steps.reserve(steps.size());
    grid.lanes.reserve(lanes.size());
    // Each band starts exactly where the one before it ends. bandCell relies on there being no
    // gaps, since a point inside a gap would fall through to the last band.
    double along = down ? o.y : o.x, across = down ? o.x : o.y;
    double stepSum = 0, laneSum = 0;
    for (const BandSize& s : steps) {
        grid.steps.append({s.name, along, s.size});
        along += s.size;
        stepSum += s.size;
    }
    for (const BandSize& l : lanes) {
        grid.lanes.append({l.name, across, l.size});
        across += l.size;
        laneSum += l.size;
    }
    // Cells only: padding and headers are left out here and added by bandFrame.
    grid.contentSize = down ? Size{laneSum, stepSum} : Size{stepSum, laneSum};
    return grid;
}

Rect bandFrame(const BoardNode& frame, const LanesGrid& grid)
{
    const Rect f = frame.frame.standardized();
    const Point o = bandOrigin(frame);
    const double pad = frame.layoutPadding();
    // The distance from the frame to the origin already holds the near padding and the header, so
    // the padding is added once more for the far side. With padding 20, two steps of 200 and one
    // lane of 160, a swimlane running right measures 560 by 230.
    return {f.minX(), f.minY(), pad + (o.x - f.minX()) + grid.contentSize.width,
            pad + (o.y - f.minY()) + grid.contentSize.height};
}

std::optional<BandCell> bandCell(const LanesGrid& grid, Point p)
{
    // Needed before the lambda below, which reads the first band and would return index -1 for an
    // empty list.
    if (grid.lanes.isEmpty() || grid.steps.isEmpty())
        return std::nullopt;
    const auto bandIndex = [](const QList<LanesGrid::Band>& bands, double c) -> qsizetype {
        // The range is half open, so a point on a shared edge belongs to the later band: with
        // steps of 200 starting at 140, the coordinate 340 lies in the second step.
        for (qsizetype i = 0; i < bands.size(); ++i)
            if (bands[i].start <= c && c < bands[i].start + bands[i].length)
                return i;
        return c < bands.first().start ? 0 : bands.size() - 1;
    };
    const double along = grid.vertical ? p.y : p.x, across = grid.vertical ? p.x : p.y;
    return BandCell{bandIndex(grid.lanes, across), bandIndex(grid.steps, along)};
}

Rect bandCellRect(const LanesGrid& grid, BandCell cell)
{
    const LanesGrid::Band& lane = grid.lanes[cell.lane];
    const LanesGrid::Band& step = grid.steps[cell.step];
    if (grid.vertical)
        return {lane.start, step.start, lane.length, step.length};
    return {step.start, lane.start, step.length, lane.length};
}

LanesGrid lanesGrid(const BoardNode& frame, const QList<BoardNode>& children)
{
    // The derived grid is worked out again on each call and not stored; it lasts until
    // relayoutBand writes sizes into the frame.
    if (!hasBandSizes(frame))
        return legacyBand(frame, children).grid;
    const BandNames names = bandNames(frame);
    return bandGrid(frame, paired(names.lanes, sizes(frame, u"laneSizes", names.lanes.size(), laneFallback(frame))),
                    paired(names.steps, sizes(frame, u"stepSizes", names.steps.size(), stepSize)));
}

LegacyBand legacyBand(const BoardNode& frame, const QList<BoardNode>& children)
{
    QList<BoardNode> ordered = children;
    // A stable sort keeps cards that compare equal in the order they came in, so the same children
    // give the same arrangement each time.
    std::stable_sort(ordered.begin(), ordered.end(), &readingOrder);
    const double gap = frame.layoutGap();
    LegacyBand out;

    if (isTimeline(frame)) {
        const TimelinePlacement laid = legacyTimeline(frame, ordered);
        // All existing labels are collected before any name is made up, so a generated name cannot
        // repeat a label that comes later. Columns "", "時点 1", "" become "時点 2", "時点 1", "時点 3"
        // when the text is used untranslated.
        QSet<QString> taken;
        for (const TimelineColumn& c : laid.columns)
            taken.insert(c.label);
        int counter = 1;
        QList<BandSize> steps;
        for (const TimelineColumn& c : laid.columns) {
            QString name = c.label;
            if (name.isEmpty()) {
                while (taken.contains(localizedText("時点 %1").arg(counter)))
                    ++counter;
                name = localizedText("時点 %1").arg(counter);
                taken.insert(name);
            }
            // A gap is added on both sides of the column, then the least size applies: gap 16 and
            // width 20 give 52, raised to 60.
            steps.append({name, std::max(2 * gap + c.width, leastBand)});
        }
        // The 100 and 30 equal the timeline's step header in bandHeaders. bandOrigin adds that
        // header separately, so these numbers must change together with it.
        const double cross = laid.vertical ? laid.contentSize.width - 100 : laid.contentSize.height - 30;
        const QList<BandSize> lanes{{QString(), std::max(2 * gap + cross, timelineLaneSize)}};
        out.grid = bandGrid(frame, lanes, steps);
        out.rects = laid.rects;
        out.lanes = {QString()};
        for (const BandSize& s : steps)
            out.steps.append(s.name);
        return out;
    }

    const LanesGrid laid = legacyLanesGrid(frame, ordered);
    const auto convert = [&](const QList<LanesGrid::Band>& bands, QStringList& names) {
        QList<BandSize> out;
        out.reserve(bands.size());
        names.reserve(bands.size());
        for (const LanesGrid::Band& b : bands) {
            // An unnamed band gets a substitute name, and the same name goes into the grid and
            // into the name list, so that cards can later be matched to the band by name.
            out.append({b.name.isEmpty() ? localizedText("未分類") : b.name, std::max(2 * gap + b.length, leastBand)});
            names.append(out.last().name);
        }
        return out;
    };
    const QList<BandSize> lanes = convert(laid.lanes, out.lanes);
    const QList<BandSize> steps = convert(laid.steps, out.steps);
    out.grid = bandGrid(frame, lanes, steps);
    out.rects = laid.rects;
    return out;
}

} // namespace LayoutEngine

IdSet relayoutBand(Board& board, const QUuid& frameID, const Board::Index& index, NodeWrites* writes)
{
    using namespace LayoutEngine;
    BandEditor edit{board, index, writes, {}};
    // An unknown id or a frame of another mode ends here with nothing changed. The later calls of
    // frame() dereference the node without a check and depend on this.
    if (!edit.at(frameID) || !isBand(*edit.at(frameID)))
        return {};
    // Looks the node up on each use, so no reference to the frame is held across the edits in
    // between.
    const auto frame = [&]() -> BoardNode& { return *edit.at(frameID); };
    // These are copies: their positions stay as they were when taken and do not follow later
    // moves.
    const auto kids = [&] {
        QList<BoardNode> out;
        for (const QUuid& id : index.childIDs.value(frameID))
            if (const BoardNode* n = edit.at(id))
                out.append(*n);
        return out;
    };
    const bool timeline = isTimeline(frame());
    const Axes axes{runsDown(frame())};

    QStringList laneNames, stepNames;
    QList<double> laneSizes, stepSizes;
    // Positive when the frame is larger than its grid needs, negative when it is smaller, given
    // along the flow first and then across it.
    const auto slack = [&](const LanesGrid& grid) {
        const Rect fitted = bandFrame(frame(), grid);
        const Size current = frame().frame.standardized().size;
        const Size diff{current.width - fitted.width(), current.height - fitted.height()};
        return std::pair{axes.along(diff), axes.across(diff)};
    };
    if (hasBandSizes(frame())) {
        const BandNames names = bandNames(frame());
        laneNames = names.lanes;
        stepNames = names.steps;
        laneSizes = sizes(frame(), u"laneSizes", laneNames.size(), laneFallback(frame()));
        stepSizes = sizes(frame(), u"stepSizes", stepNames.size(), stepSize);
        // A resized frame: the last step and lane take up the difference.
        const auto [along, across] = slack(bandGrid(frame(), paired(laneNames, laneSizes), paired(stepNames, stepSizes)));
        // Shrinking works too, down to the least size: a last step of 200 in a frame made 180
        // shorter would be 20 and becomes 60. The final fit then makes the frame larger than it
        // was drawn.
        if (std::abs(along) > slackTolerance && !stepSizes.isEmpty())
            stepSizes.last() = std::max(stepSizes.last() + along, leastBand);
        if (std::abs(across) > slackTolerance && !laneSizes.isEmpty())
            laneSizes.last() = std::max(laneSizes.last() + across, leastBand);
    } else {
        const QList<BoardNode> children = kids();
        const LegacyBand legacy = legacyBand(frame(), children);
        for (const BoardNode& kid : children) {
            const auto rect = legacy.rects.constFind(kid.id);
            // The live node is read for the offset, because the copy in children does not show
            // moves made earlier in this loop.
            const BoardNode* now = edit.at(kid.id);
            if (rect != legacy.rects.cend() && now)
                edit.move(kid.id, rect->minX() - now->frame.minX(), rect->minY() - now->frame.minY());
        }
        laneNames = legacy.lanes;
        stepNames = legacy.steps;
        for (const LanesGrid::Band& b : legacy.grid.lanes)
            laneSizes.append(b.length);
        for (const LanesGrid::Band& b : legacy.grid.steps)
            stepSizes.append(b.length);
        // A frame larger than the derived grid spreads the difference evenly. The cards move
        // with their cells, so that they stay in the cells the derived grid gave them.
        const QList<double> derivedSteps = stepSizes, derivedLanes = laneSizes;
        const auto [along, across] = slack(legacy.grid);
        // Only surplus is shared out. A frame smaller than the derived grid leaves the sizes alone
        // and is enlarged by the final fit. A surplus of 100 over three steps of 200 gives 233
        // each, so rounding can change the total by a little.
        if (along > legacySlackTolerance && !stepSizes.isEmpty())
            for (double& s : stepSizes)
                s = std::round(s + along / double(stepSizes.size()));
        if (across > legacySlackTolerance && !laneSizes.isEmpty())
            for (double& s : laneSizes)
                s = std::round(s + across / double(laneSizes.size()));
        const QList<double> stepShift = bandShifts(derivedSteps, stepSizes);
        const QList<double> laneShift = bandShifts(derivedLanes, laneSizes);
        for (const BoardNode& kid : children) {
            const auto rect = legacy.rects.constFind(kid.id);
            // The cell is found from the derived rectangle in the derived grid, since both belong
            // to the sizes before spreading. Cards without a rectangle get no shift.
            const std::optional<BandCell> cell =
                rect == legacy.rects.cend() ? std::nullopt : bandCell(legacy.grid, rect->center());
            if (!cell)
                continue;
            if (axes.down)
                edit.move(kid.id, laneShift[cell->lane], stepShift[cell->step]);
            else
                edit.move(kid.id, stepShift[cell->step], laneShift[cell->lane]);
        }
    }
    // From here on there is at least one lane and one step. Without them bandCell would return
    // nothing, and no card would be given a cell name.
    if (laneNames.isEmpty()) {
        laneNames = {timeline ? QString() : localizedText("レーン 1")};
        laneSizes = {laneFallback(frame())};
    }
    if (stepNames.isEmpty()) {
        stepNames = {timeline ? localizedText("時点 1") : localizedText("工程 1")};
        stepSizes = {stepSize};
    }

    // This grid stays fixed while the cards are examined. Growth is gathered in separate lists, so
    // the band starts used for each card do not depend on the order of the cards.
    const LanesGrid grid = bandGrid(frame(), paired(laneNames, laneSizes), paired(stepNames, stepSizes));
    const Point origin = bandOrigin(frame());
    QList<std::pair<QUuid, BandCell>> cells;
    QList<double> grownLanes = laneSizes, grownSteps = stepSizes;
    for (const QUuid& id : index.childIDs.value(frameID)) {
        const BoardNode* kid = edit.at(id);
        if (!kid)
            continue;
        const double top = hasLabel(*kid) ? labelHeight : 0;
        // Cards are pushed right and down out of the headers, never left or up: with the origin at
        // x 140, a card at 100 moves by 40 and one at 300 stays. The label lies above the card, so
        // its height is kept free as well.
        edit.move(id, std::max(origin.x - kid->frame.minX(), 0.0), std::max(origin.y + top - kid->frame.minY(), 0.0));
        const BoardNode* now = edit.at(id);
        const Rect r = now->frame.standardized();
        const std::optional<BandCell> geometric = bandCell(grid, r.center());
        if (!geometric)
            continue;
        BandCell cell = *geometric;
        // The cell a card names wins over the one under its center as long as the card still
        // overlaps it, so a card that straddles an edge keeps its names. Once it lies clear of
        // that cell, or either name is unknown, the cell under its center counts.
        const std::optional<QString> stepName = now->stringProp(timeline ? u"when" : u"step");
        const qsizetype named = stepName ? stepNames.indexOf(*stepName) : -1;
        const std::optional<QString> laneName = timeline ? std::optional<QString>() : now->stringProp(u"lane");
        const qsizetype namedLane = timeline ? 0 : laneName ? laneNames.indexOf(*laneName) : -1;
        if (named >= 0 && namedLane >= 0) {
            const BandCell candidate{namedLane, named};
            if (bandCellRect(grid, candidate).intersects(r))
                cell = candidate;
        }
        cells.append({id, cell});
        const double farAlong = axes.down ? r.maxY() : r.maxX();
        const double farAcross = axes.down ? r.maxX() : r.maxY();
        // The band must reach the card's far edge plus some room: a step starting at 140 with size
        // 200 and a card ending at 350 grows to 234. Taking the maximum means that a band is never
        // made smaller here.
        grownSteps[cell.step] =
            std::max(grownSteps[cell.step], farAlong - grid.steps[cell.step].start + cellRoom);
        grownLanes[cell.lane] =
            std::max(grownLanes[cell.lane], farAcross - grid.lanes[cell.lane].start + cellRoom);
    }
    // Rounded up, so no room is lost. It happens before the shifts are computed, because cards
    // must move by the same amounts as the bands they lie in.
    for (double& s : grownSteps)
        s = std::ceil(s);
    for (double& s : grownLanes)
        s = std::ceil(s);

    // Cards move by the growth of every earlier step and lane.
    const QList<double> stepShift = bandShifts(stepSizes, grownSteps), laneShift = bandShifts(laneSizes, grownLanes);
    // Uses the cells recorded above instead of finding them again, since a card already moved no
    // longer matches the ungrown grid.
    for (const auto& [id, cell] : cells) {
        if (axes.down)
            edit.move(id, laneShift[cell.lane], stepShift[cell.step]);
        else
            edit.move(id, stepShift[cell.step], laneShift[cell.lane]);
    }
    for (const auto& [id, cell] : cells) {
        BoardNode* card = edit.at(id);
        if (!card)
            continue;
        QList<std::pair<QString, QString>> wanted;
        if (timeline) {
            wanted.append({QStringLiteral("when"), stepNames[cell.step]});
        } else {
            wanted.append({QStringLiteral("lane"), laneNames[cell.lane]});
            wanted.append({QStringLiteral("step"), stepNames[cell.step]});
        }
        bool changed = false;
        for (const auto& [key, name] : wanted) {
            const JSONValue* current = card->props.find(key);
            // A prop is written only when it is missing, not a string or different, so that a card
            // already carrying the right names is not reported as changed on account of them.
            if (!current || !current->isString() || current->string() != name) {
                // The pointer is replaced by the one for writing, and the next key is then
                // compared and written through that one.
                card = edit.changing(id);
                card->props.insert(key, JSONValue(name));
                changed = true;
            }
        }
        if (changed)
            edit.touched.insert(id);
    }

    // A full copy, because the props below are inserted on each run. Comparing with it at the end
    // keeps a relayout without effect from reporting the frame.
    const BoardNode before = frame();
    BoardNode& f = *edit.changing(frameID);
    // Sizes and names are written together with equal lengths, so the next run finds one size for
    // each name. From then on hasBandSizes holds and the cards are no longer arranged by
    // legacyBand.
    f.props.insert(QStringLiteral("laneSizes"), numberArray(grownLanes));
    f.props.insert(QStringLiteral("stepSizes"), numberArray(grownSteps));
    if (timeline) {
        f.props.insert(QStringLiteral("points"), JSONValue(stepNames.join(u'|')));
    } else {
        f.props.insert(QStringLiteral("lanes"), JSONValue(laneNames.join(u'|')));
        f.props.insert(QStringLiteral("steps"), JSONValue(stepNames.join(u'|')));
    }
    f.frame = bandFrame(f, bandGrid(f, paired(laneNames, grownLanes), paired(stepNames, grownSteps)));
    if (!(f == before))
        edit.touched.insert(frameID);
    return edit.touched;
}

Point bandSpot(const Board& board, const BoardNode& frame, const std::optional<QString>& lane,
               const std::optional<QString>& step, Size, bool labelAbove, const IdSet& excluding)
{
    using namespace LayoutEngine;
    const QList<BoardNode> children = board.children(frame.id);
    const LanesGrid grid = lanesGrid(frame, children);
    // A swimlane with stored sizes but no lane or step names has no cells, so the spot is the
    // frame's corner inside the padding.
    if (grid.lanes.isEmpty() || grid.steps.isEmpty()) {
        const double pad = frame.layoutPadding();
        return {frame.frame.minX() + pad, frame.frame.minY() + pad};
    }
    const auto find = [](const QList<LanesGrid::Band>& bands, const std::optional<QString>& name) -> qsizetype {
        if (name)
            for (qsizetype i = 0; i < bands.size(); ++i)
                if (bands[i].name == *name)
                    return i;
        return 0;
    };
    const Rect cell = bandCellRect(grid, {find(grid.lanes, lane), find(grid.steps, step)});
    const double t = labelAbove ? labelHeight : 0;
    const bool down = grid.vertical;
    const BoardNode* last = nullptr;
    // Cards stack across the flow within a cell, so the last one is the one reaching furthest down
    // when steps run right, or furthest right when they run down. A card counts by its center, and
    // on a tie the earlier child is kept.
    for (const BoardNode& c : children) {
        if (excluding.contains(c.id) || !cell.contains(c.frame.center()))
            continue;
        const double far = down ? c.frame.maxX() : c.frame.maxY();
        if (!last || far > (down ? last->frame.maxX() : last->frame.maxY()))
            last = &c;
    }
    if (!last)
        return {cell.minX() + emptyCellInset, cell.minY() + emptyCellInset + t};
    if (!down)
        return {last->frame.minX(), last->frame.maxY() + stackGap + t};
    // Beside the last card, the tops including labels are lined up: the last card's label height
    // is taken off and the new card's own is added.
    const double o = hasLabel(*last) ? labelHeight : 0;
    return {last->frame.maxX() + stackGap, last->frame.minY() - o + t};
}

} // namespace wexly
