// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/tools/BoardArrangement.h"

#include "domain/board/Board.h"
#include "domain/board/BoardLookup.h"
#include "domain/core/EnumNames.h"
#include "domain/core/IdHash.h"
#include "domain/core/Uuid.h"
#include "domain/geometry/NodePlacement.h"
#include "domain/layout/LayoutEngine.h"
#include "domain/tools/GrowingFrames.h"

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Turns one arrangement and a selection into target frames plus the update commands that reach
// them. The selection is first reduced to its topmost nodes, and a selection with an unavailable
// reason yields no plan. Planning then picks a target frame per root and derives the commands by
// comparing targets with present frames, carrying nested nodes along by the same offset. As a
// further step, a plan can be replayed on a copy of the board to append the growth of the
// enclosing frame. The board passed in is only read, so the caller has to apply the commands.
struct CaseText {
    const char* name;
    const char* label;
    const char* symbol;
};

// Indexed directly by the enum value, so the rows must stand in the same order as the enumerators,
// with none left out. The name column is also what text is matched against when it is read back.
constexpr CaseText caseTexts[] = {
    {"left", "左揃え", "align.horizontal.left"},
    {"centerX", "水平方向の中央揃え", "align.horizontal.center"},
    {"right", "右揃え", "align.horizontal.right"},
    {"top", "上揃え", "align.vertical.top"},
    {"centerY", "垂直方向の中央揃え", "align.vertical.center"},
    {"bottom", "下揃え", "align.vertical.bottom"},
    {"horizontalSpacing", "水平方向に等間隔", "distribute.horizontal.center"},
    {"verticalSpacing", "垂直方向に等間隔", "distribute.vertical.center"},
    {"row", "横に並べる", "rectangle.split.3x1"},
    {"column", "縦に並べる", "rectangle.split.1x2"},
    {"grid", "グリッドに整列", "square.grid.2x2"},
    {"flow", "流れ図として整える", "flowchart"},
    {"tree", "ツリーとして整える", "point.3.filled.connected.trianglepath.dotted"},
};

// The commands that move everything nested in a node by the same offset as the node.
QList<BoardCommand> shiftingContents(const BoardLookup& lookup, const QUuid& id, double dx, double dy)
{
    // Frames of nested nodes do not follow their parent by themselves, so each one needs its own
    // update. A zero offset returns early and keeps the batch free of updates that change nothing.
    QList<BoardCommand> commands;
    if (dx == 0 && dy == 0)
        return commands;
    for (const BoardNode* n : lookup.descendants(id, true))
        commands.append(BoardCommand::update(n->id, std::nullopt, n->frame.offsetBy(dx, dy), std::nullopt));
    return commands;
}

Rect movedTo(const Rect& frame, double x, double y) { return Rect(x, y, frame.width(), frame.height()); }

} // namespace

QList<BoardArrangement> BoardArrangement::allCases()
{
    QList<BoardArrangement> cases;
    // Relies on tree being the last enumerator and on values running from 0 without gaps; a case
    // added after tree would be missed here and in fromRawValue.
    for (int i = 0; i <= int(tree); ++i)
        cases.append(Case(i));
    return cases;
}

std::optional<BoardArrangement> BoardArrangement::fromRawValue(QStringView text)
{
    // The match is exact, including upper and lower case: "centerX" is found, "centerx" gives
    // nothing.
    for (int i = 0; i <= int(tree); ++i) {
        if (text == QLatin1StringView(caseTexts[i].name))
            return BoardArrangement(Case(i));
    }
    return std::nullopt;
}

QString BoardArrangement::rawValue() const { return QString::fromLatin1(caseTexts[value].name); }
QString BoardArrangement::label() const { return localizedText(caseTexts[value].label); }
QString BoardArrangement::symbol() const { return QString::fromLatin1(caseTexts[value].symbol); }

QList<BoardNode> BoardArrangement::roots(const Board& board, const QList<QUuid>& selection)
{
    // The set drops duplicate ids, and walking the board's nodes drops ids the board lacks. The
    // result is therefore in board order, not in selection order.
    const IdSet selected(selection.cbegin(), selection.cend());
    const BoardLookup lookup(board);
    QList<BoardNode> result;
    for (const BoardNode& n : board.nodes) {
        if (!selected.contains(n.id))
            continue;
        const QList<QUuid> chain = lookup.ancestorIDs(n);
        // A node with a selected ancestor is left out because it already moves with that ancestor.
        // Selecting a frame and a card inside it yields the frame alone.
        if (std::none_of(chain.cbegin(), chain.cend(), [&](const QUuid& a) { return selected.contains(a); }))
            result.append(n);
    }
    return result;
}

std::optional<QString> BoardArrangement::unavailableReason(const Board& board, const QList<QUuid>& selection)
{
    // Counted after the reduction to roots, so a frame selected together with its own contents
    // counts as one element and is refused.
    const QList<BoardNode> rs = roots(board, selection);
    if (rs.size() < 2)
        return localizedText("2つ以上の要素を選択してください");
    // The parent is optional, and two empty parents compare equal, so nodes at the top of the
    // board pass as siblings.
    const std::optional<QUuid> parent = rs.front().parent;
    if (std::any_of(rs.cbegin(), rs.cend(), [&](const BoardNode& r) { return r.parent != parent; }))
        return localizedText("同じフレーム内の要素を選択してください");
    const BoardLookup lookup(board);
    for (const BoardNode& r : rs) {
        // Nested nodes are checked too, since arranging a root shifts its contents and would move
        // a pinned node inside it.
        const QList<const BoardNode*> nested = lookup.descendants(r.id, false);
        if (board.isPinned(r.id) ||
            std::any_of(nested.cbegin(), nested.cend(), [](const BoardNode* n) { return n->pinned; }))
            return localizedText("固定されている要素を含むため整列できません");
    }
    if (parent) {
        const BoardNode* container = lookup.node(*parent);
        if (!container || container->layout() != FrameLayout::free)
            return localizedText("モード・資料・スライドの中では、置き場所をその決まりが決めます");
    }
    return std::nullopt;
}

std::optional<BoardArrangement::Plan> BoardArrangement::plan(const Board& board, const QList<QUuid>& selection,
                                                             double gap) const
{
    if (unavailableReason(board, selection))
        return std::nullopt;
    const QList<BoardNode> rs = roots(board, selection);
    // The union of the roots' present frames is the area that alignment and spacing work within,
    // and its top left corner is where the other arrangements start.
    Rect bounds = rs.front().frame.standardized();
    for (const BoardNode& r : rs)
        bounds = bounds.united(r.frame);

    // Starting from the present frames means a root that no branch below touches keeps its place
    // and produces no command.
    Plan plan;
    for (const BoardNode& r : rs)
        plan.frames.insert(r.id, r.frame);

    const auto alignX = [&](auto x) {
        for (const BoardNode& r : rs)
            plan.frames[r.id] = movedTo(r.frame, x(r.frame), r.frame.minY());
    };
    const auto alignY = [&](auto y) {
        for (const BoardNode& r : rs)
            plan.frames[r.id] = movedTo(r.frame, r.frame.minX(), y(r.frame));
    };
    const auto readingSorted = [&] {
        QList<BoardNode> sorted = rs;
        std::stable_sort(sorted.begin(), sorted.end(), NodePlacement::readingOrder);
        return sorted;
    };

    switch (value) {
    case left: alignX([&](const Rect&) { return bounds.minX(); }); break;
    case centerX: alignX([&](const Rect& f) { return bounds.midX() - f.width() / 2; }); break;
    case right: alignX([&](const Rect& f) { return bounds.maxX() - f.width(); }); break;
    case top: alignY([&](const Rect&) { return bounds.minY(); }); break;
    case centerY: alignY([&](const Rect& f) { return bounds.midY() - f.height() / 2; }); break;
    case bottom: alignY([&](const Rect& f) { return bounds.maxY() - f.height(); }); break;

    case horizontalSpacing:
    case verticalSpacing: {
        // Two nodes have only one gap between them, so there is nothing to even out.
        if (rs.size() < 3)
            return std::nullopt;
        const bool across = value == horizontalSpacing;
        const auto lo = [&](const BoardNode& n) { return across ? n.frame.minX() : n.frame.minY(); };
        const auto extent = [&](const BoardNode& n) { return across ? n.frame.width() : n.frame.height(); };
        QList<BoardNode> sorted = rs;
        std::stable_sort(sorted.begin(), sorted.end(), [&](const BoardNode& a, const BoardNode& b) {
            if (lo(a) != lo(b))
                return lo(a) < lo(b);
            // Equal positions are ordered by id text, so the outcome does not depend on the order
            // of the nodes in the board.
            return uuidString(a.id) < uuidString(b.id);
        });
        double sum = 0;
        for (const BoardNode& n : sorted)
            sum += extent(n);
        const double available = across ? bounds.width() : bounds.height();
        // Nodes that need more room than the bounds offer would get a negative gap and overlap, so
        // there is no plan. An exact fit passes with a gap of 0.
        if (sum > available)
            return std::nullopt;
        // Widths 50, 100 and 50 in bounds from 0 to 320 leave 120 for two gaps of 60: the nodes
        // start at 0, 110 and 270, and the last one ends at 320.
        const double space = (available - sum) / double(sorted.size() - 1);
        double at = across ? bounds.minX() : bounds.minY();
        for (const BoardNode& n : sorted) {
            plan.frames[n.id] = across ? movedTo(n.frame, at, n.frame.minY()) : movedTo(n.frame, n.frame.minX(), at);
            at += extent(n) + space;
        }
        break;
    }

    case row:
    case column:
    case grid: {
        QList<BoardNode> sorted = rs;
        // A row follows the left edges first, so nodes keep their left-to-right order even when
        // their heights on the board differ. Column and grid use reading order throughout.
        if (value == row) {
            std::stable_sort(sorted.begin(), sorted.end(), [](const BoardNode& a, const BoardNode& b) {
                if (a.frame.minX() != b.frame.minX())
                    return a.frame.minX() < b.frame.minX();
                return NodePlacement::readingOrder(a, b);
            });
        } else {
            sorted = readingSorted();
        }
        const qsizetype n = sorted.size();
        // Five nodes in a grid give ceil(2.24) = 3 columns and (5 + 2) / 3 = 2 rows, the last row
        // holding two nodes.
        const qsizetype columns = value == row      ? n
                                  : value == column ? 1
                                                    : qsizetype(std::ceil(std::sqrt(double(n))));
        QList<double> widths(columns, 0), heights((n + columns - 1) / columns, 0);
        for (qsizetype i = 0; i < n; ++i) {
            // Each column is as wide as its widest node and each row as high as its tallest, so
            // nodes of mixed sizes do not overlap. Each node sits at the top left of its cell.
            widths[i % columns] = std::max(widths[i % columns], sorted[i].frame.width());
            heights[i / columns] = std::max(heights[i / columns], sorted[i].frame.height());
        }
        double y = bounds.minY();
        for (qsizetype r = 0; r < heights.size(); ++r) {
            double x = bounds.minX();
            for (qsizetype c = 0; c < columns && r * columns + c < n; ++c) {
                const BoardNode& node = sorted[r * columns + c];
                plan.frames[node.id] = movedTo(node.frame, x, y);
                x += widths[c] + gap;
            }
            y += heights[r] + gap;
        }
        break;
    }

    case flow:
    case tree: {
        const QList<BoardNode> sorted = readingSorted();
        IdSet rootIDs;
        for (const BoardNode& n : sorted)
            rootIDs.insert(n.id);
        // Trees follow hierarchy edges; flowcharts every other kind but references.
        QList<BoardEdge> edges;
        for (const BoardEdge& e : board.edges) {
            const bool taken = value == tree ? e.kind == EdgeKind::hierarchy
                                             : e.kind != EdgeKind::hierarchy && e.kind != EdgeKind::reference;
            // Both ends must be roots, because only roots are laid out; an edge to a nested or
            // unselected node has no say in the order.
            if (taken && rootIDs.contains(e.from) && rootIDs.contains(e.to))
                edges.append(e);
        }
        if (edges.isEmpty())
            return std::nullopt;
        const Point origin{bounds.minX(), bounds.minY()};
        // A small gap is raised to 48, a larger one is kept: 20 becomes 48, 80 stays 80.
        const double spacing = std::max(gap, 48.0);
        const LayoutEngine::Placed laid = value == tree ? LayoutEngine::tree(sorted, edges, origin, spacing)
                                                        : LayoutEngine::graph(sorted, edges, origin, spacing, false);
        for (auto it = laid.rects.cbegin(); it != laid.rects.cend(); ++it)
            plan.frames[it.key()] = it.value();
        break;
    }
    }

    const BoardLookup lookup(board);
    for (const BoardNode& r : rs) {
        const Rect target = plan.frames.value(r.id);
        if (target == r.frame)
            continue;
        // Contents shift by the offset of the root's top left corner, measured from the unchanged
        // board. If a layout returns another size, the contents are moved but not scaled.
        plan.commands.append(
            shiftingContents(lookup, r.id, target.minX() - r.frame.minX(), target.minY() - r.frame.minY()));
        plan.commands.append(BoardCommand::update(r.id, std::nullopt, target, std::nullopt));
    }
    return plan;
}

QList<BoardCommand> BoardArrangement::Plan::growingParents(const Board& board, const Author& author) const
{
    Q_UNUSED(author);
    // A trial run of the plan on a copy. The plan moves existing nodes only, so its frame
    // updates are applied directly; a command naming a missing node refuses the trial.
    Board trial = board;
    for (const BoardCommand& command : commands) {
        const auto* update = std::get_if<BoardCommand::Update>(&command.value);
        const std::optional<qsizetype> at = update ? trial.index(update->id) : std::nullopt;
        // Falls back to the plan's own commands without any growth, also when a command is not an
        // update.
        if (!at)
            return commands;
        if (update->frame)
            trial.nodes[*at].frame = *update->frame;
    }
    // Parents are read from the original board, which works because the plan changes frames and
    // never parents. Roots at the top of the board add nothing.
    IdSet parents;
    const BoardLookup lookup(board);
    for (auto it = frames.cbegin(); it != frames.cend(); ++it) {
        if (const BoardNode* n = lookup.node(it.key()); n && n->parent)
            parents.insert(*n->parent);
    }
    QList<BoardCommand> result = commands;
    // Growth is worked out from the trial board, where the nodes already stand at their targets,
    // and is appended after the moves it depends on.
    result.append(BoardTools::growingFrames(parents, {}, trial).commands);
    return result;
}

} // namespace wexly
