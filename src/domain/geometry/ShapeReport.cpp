// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/geometry/ShapeReport.h"

#include "domain/board/Board.h"
#include "domain/board/BoardLookup.h"
#include "domain/content/BoardText.h"
#include "domain/content/NoteMetrics.h"
#include "domain/core/IdHash.h"
#include "domain/geometry/EdgeRoute.h"
#include "domain/geometry/NodeGrid.h"
#include "domain/geometry/NodePlacement.h"
#include "domain/geometry/RectPairs.h"
#include "domain/geometry/ReportNumbers.h"
#include "domain/table/TableSizing.h"

#include <QtCore/QTextBoundaryFinder>

#include <algorithm>
#include <optional>

namespace wexly {

namespace {

using ReportNumbers::oneDecimal;
using ReportNumbers::whole;

const QString unnamed = QStringLiteral("（名前なし）");

QString titleOrUnnamed(const BoardNode& n)
{
    const QString title = n.title();
    return title.isEmpty() ? unnamed : title;
}

// A rectangle shrunk on every side; nothing when that leaves a negative width or height.
std::optional<Rect> inset(const Rect& r, double d)
{
    const Rect s = r.standardized();
    if (s.size.width - 2 * d < 0 || s.size.height - 2 * d < 0)
        return std::nullopt;
    return s.insetBy(d, d);
}

bool longerThan(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0) {
        if (++count > limit)
            return true;
    }
    return false;
}

// The point size of a text node: its own font size, else that of its size step.
double textPointSize(const BoardNode& n)
{
    if (const std::optional<double> explicitSize = BoardText::explicitFontSize(n.props))
        return *explicitSize;
    static const QList<double> ladder{12, 15, 24, 48, 96};
    return BoardText::step(BoardText::sizeKey(n.props, BoardText::Material::text), ladder);
}

// Everything the steps of one report share: lookups of the board and a grid over it.
class Survey {
public:
    explicit Survey(const Board& board) : board(board), lookup(board), uniqueIDs(lookup.idCount() == board.nodes.size())
    {
        for (qsizetype i = 0; i < board.nodes.size(); ++i) {
            if (!board.nodes[i].parent)
                topLevel.append(&board.nodes[i]);
        }
    }

    // Nodes whose rectangle may meet `area`, in board order.
    QList<const BoardNode*> near(const Rect& area) const
    {
        QList<const BoardNode*> result;
        for (int i : grid().near(area))
            result.append(&board.nodes[i]);
        return result;
    }

    // Whether some node that may meet `area` passes the test.
    template <typename Test>
    bool anyNear(const Rect& area, Test&& test) const
    {
        return grid().any(area, [&](int i) { return test(board.nodes[i]); });
    }

    // Levels of nested frames without a preset; each frame counted once.
    int depth(const BoardNode& frame) const
    {
        // Post-order over the frame tree, iteratively, so deep nesting cannot overflow.
        IdMap<int> depths;
        IdSet entered{frame.id};
        QList<std::pair<const BoardNode*, bool>> stack{{&frame, false}};
        while (!stack.isEmpty()) {
            auto [node, done] = stack.takeLast();
            if (done) {
                int d = 0;
                for (const BoardNode* child : nestedPlainFrames(*node))
                    d = std::max(d, depths.value(child->id, 0) + 1);
                depths.insert(node->id, d);
                continue;
            }
            stack.append({node, true});
            for (const BoardNode* child : nestedPlainFrames(*node)) {
                if (!entered.contains(child->id)) {
                    entered.insert(child->id);
                    stack.append({child, false});
                }
            }
        }
        return depths.value(frame.id, 0);
    }

    // Whether `node` lies under the frame `end` through frames only.
    bool isDescendant(const BoardNode& node, const BoardNode& end) const
    {
        const BoardNode* n = &node;
        for (qsizetype steps = 0; steps <= board.nodes.size(); ++steps) {
            const BoardNode* p = lookup.parent(*n);
            if (!p)
                return false;
            if (p->id == end.id)
                return true;
            if (p->kind != NodeKind::frame)
                return false;
            n = p;
        }
        return false;
    }

    const Board& board;
    const BoardLookup lookup;
    const bool uniqueIDs; // no two nodes of the board share an id
    QList<const BoardNode*> topLevel;

private:
    // Made on first use: many reports never ask where the whole board's nodes lie.
    const NodeGrid& grid() const
    {
        if (!grid_)
            grid_.emplace(frames(board));
        return *grid_;
    }

    mutable std::optional<NodeGrid> grid_;

    static QList<Rect> frames(const Board& board)
    {
        QList<Rect> rects;
        rects.reserve(board.nodes.size());
        for (const BoardNode& n : board.nodes)
            rects.append(n.frame.standardized());
        return rects;
    }

    QList<const BoardNode*> nestedPlainFrames(const BoardNode& n) const
    {
        QList<const BoardNode*> result;
        for (const BoardNode* child : lookup.children(n.id)) {
            if (child->kind == NodeKind::frame && !child->preset())
                result.append(child);
        }
        return result;
    }
};

// 1. The outermost item of every touched id, top to bottom, then left to right.
QList<const BoardNode*> outermostItems(const BoardLookup& lookup, const IdSet& touched)
{
    QList<const BoardNode*> outermost;
    std::vector<bool> kept(size_t(lookup.board().nodes.size()));
    QList<std::pair<qsizetype, const BoardNode*>> found;
    for (const QUuid& id : touched) {
        if (const BoardNode* top = lookup.outermost(id)) {
            const qsizetype at = lookup.position(top->id);
            if (!kept[size_t(at)]) {
                kept[size_t(at)] = true;
                found.append({at, top});
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : found)
        outermost.append(entry.second);
    std::stable_sort(outermost.begin(), outermost.end(), [](const BoardNode* a, const BoardNode* b) {
        if (a->frame.minY() != b->frame.minY())
            return a->frame.minY() < b->frame.minY();
        return a->frame.minX() < b->frame.minX();
    });
    return outermost;
}

// The ids in the scope, kept as the board positions of their first nodes.
struct Scope {
    explicit Scope(const BoardLookup& lookup) : lookup(lookup), marked(size_t(lookup.board().nodes.size())) {}

    void insert(const QUuid& id)
    {
        if (const qsizetype at = lookup.position(id); at >= 0 && !marked[size_t(at)]) {
            marked[size_t(at)] = true;
            positions.append(at);
        }
    }
    bool contains(const QUuid& id) const
    {
        const qsizetype at = lookup.position(id);
        return at >= 0 && marked[size_t(at)];
    }

    const BoardLookup& lookup;
    std::vector<bool> marked;
    QList<qsizetype> positions; // in the order first inserted
};

// 2. The scope: the outermost items and everything in those that are frames. Summarises each
//    outermost frame and counts the touched items standing loose at the top.
Scope scopeOfOutermost(const Survey& survey, const QList<const BoardNode*>& outermost, const IdSet& touched,
                       ShapeReport& report)
{
    Scope scopeIDs(survey.lookup);
    for (const BoardNode* top : outermost) {
        scopeIDs.insert(top->id);
        if (top->kind != NodeKind::frame) {
            if (touched.contains(top->id))
                ++report.looseTopLevel;
            continue;
        }
        ShapeReport::Outer outer{titleOrUnnamed(*top), {top->frame.width(), top->frame.height()}, 0, 0, 0, 0, 0,
                                 isDeck(*top)};
        for (const BoardNode* d : survey.lookup.descendants(top->id, true)) {
            scopeIDs.insert(d->id);
            outer.frames += d->kind == NodeKind::frame && !d->preset() && !d->role();
            outer.boxes += d->preset().has_value();
            outer.notes += d->kind == NodeKind::note;
            outer.others += d->kind != NodeKind::note && d->kind != NodeKind::frame && !d->isPresetPart();
        }
        outer.depth = survey.depth(*top);
        report.outers.append(outer);
    }
    return scopeIDs;
}

// 3. Scope nodes in board order, with the notes and boxes among them counted.
QList<const BoardNode*> scopeInBoardOrder(const Survey& survey, const Scope& scopeIDs, ShapeReport& report)
{
    QList<const BoardNode*> scope;
    QList<qsizetype> positions = scopeIDs.positions;
    std::sort(positions.begin(), positions.end());
    for (qsizetype p : positions)
        scope.append(&survey.board.nodes[p]);
    for (const BoardNode* n : scope) {
        report.notes += n->kind == NodeKind::note;
        report.boxes += n->preset().has_value();
    }
    return scope;
}

// Step 4 on one group of siblings (the children of `parent`, or the top level).
class SiblingGroup {
public:
    SiblingGroup(const Survey& survey, const IdSet& touched, ShapeReport& report, const std::optional<QUuid>& parent,
                 const QList<const BoardNode*>& group)
        : survey(survey), touched(touched), report(report), parent(parent), group(group), siblings(memberRects())
    {
    }

    // Siblings are found through a grid over the group, in group order. A pair is counted
    // from its earlier member in the group (or from the group's side when the other is
    // outside it); only ids that repeat need the pairs remembered.
    void check()
    {
        if (idsRepeat())
            countRemembered();
        else
            countSwept();
        if (!parent)
            return;
        if (const BoardNode* container = survey.lookup.node(*parent)) {
            for (const BoardNode* n : group)
                report.outOfBounds += !container->frame.contains(n->frame);
        }
    }

private:
    // The rectangles of the members for the grid over siblings.
    QList<Rect> memberRects() const
    {
        QList<Rect> groupRects;
        if (!parent)
            return groupRects;
        groupRects.reserve(group.size());
        for (const BoardNode* n : group)
            groupRects.append(n->frame.standardized());
        return groupRects;
    }

    bool idsRepeat() const
    {
        // The members are distinct nodes: on a board whose ids are all different, none repeat.
        if (survey.uniqueIDs)
            return false;
        IdSet groupIDs;
        for (const BoardNode* n : group)
            groupIDs.insert(n->id);
        if (groupIDs.size() != group.size())
            return true;
        if (parent)
            return false;
        IdSet topIDs;
        for (const BoardNode* n : survey.topLevel)
            topIDs.insert(n->id);
        return topIDs.size() != survey.topLevel.size();
    }

    // Each field member's place in the group, -1 outside it. The group lists its members in
    // board order, as the field does, so one walk over both finds them.
    std::vector<qsizetype> fieldSlots(const QList<const BoardNode*>& field) const
    {
        std::vector<qsizetype> places(size_t(field.size()), -1);
        qsizetype g = 0;
        for (qsizetype k = 0; k < field.size() && g < group.size(); ++k) {
            if (field[k] == group[g])
                places[size_t(k)] = g++;
        }
        if (g == group.size())
            return places;
        QHash<const BoardNode*, qsizetype> slotOf;
        for (qsizetype i = 0; i < group.size(); ++i)
            slotOf.insert(group[i], i);
        for (qsizetype k = 0; k < field.size(); ++k)
            places[size_t(k)] = slotOf.value(field[k], -1);
        return places;
    }

    // The items a group member is compared with, in the order the grids give them.
    QList<const BoardNode*> othersOf(const BoardNode* a) const
    {
        QList<const BoardNode*> others;
        if (parent) {
            for (int i : siblings.near(a->frame.standardized()))
                others.append(group[i]);
        } else {
            others = survey.near(a->frame.standardized());
        }
        return others;
    }

    bool compared(const BoardNode* a, const BoardNode* b) const
    {
        return b->id != a->id && (parent || !b->parent) && a->frame.intersects(b->frame);
    }

    void collide(const BoardNode* a, const BoardNode* b)
    {
        const QString placed = ShapeReport::name(*a);
        if (std::any_of(report.collisions.cbegin(), report.collisions.cend(),
                        [&](const ShapeReport::Collision& c) { return c.placed == placed; }))
            return;
        QList<const BoardNode*> avoiding = parent ? group : survey.topLevel;
        avoiding.removeAll(a);
        const Rect f = a->frame.standardized();
        Point free = NodePlacement::freeSpot(f.size, f.origin, avoiding, a->kind == NodeKind::frame, 32);
        if (const BoardNode* slide = survey.lookup.slideContaining(*a))
            free = free - slide->frame.origin;
        report.collisions.append({placed, ShapeReport::name(*b), free});
    }

    // Every pair visited, remembered by its ids so that each is counted once.
    void countRemembered()
    {
        QSet<std::pair<IdKey, IdKey>> pairs;
        for (const BoardNode* a : group) {
            const bool aTouched = touched.contains(a->id);
            for (const BoardNode* b : othersOf(a)) {
                if (!compared(a, b))
                    continue;
                const std::pair key = a->id < b->id ? std::pair{a->id, b->id} : std::pair{b->id, a->id};
                if (!pairs.contains(key)) {
                    pairs.insert(key);
                    ++report.overlaps;
                }
                if (aTouched && report.collisions.size() < 3 && !touched.contains(b->id))
                    collide(a, b);
            }
        }
    }

    // Pairs of finite frames are counted by a sweep without visiting them: a group member
    // with a later one, and at the top level also with every item outside the group. Pairs
    // with a frame that is not finite are checked one by one.
    void countSwept()
    {
        const QList<const BoardNode*>& field = parent ? group : survey.topLevel;
        const std::vector<qsizetype> places = fieldSlots(field);
        QList<Rect> fieldRects;
        std::vector<bool> inGroup;
        QList<const BoardNode*> odd;
        fieldRects.reserve(field.size());
        inGroup.reserve(size_t(field.size()));
        for (qsizetype k = 0; k < field.size(); ++k) {
            const BoardNode* n = field[k];
            fieldRects.append(n->frame);
            inGroup.push_back(places[size_t(k)] >= 0);
            if (!n->frame.isFinite())
                odd.append(n);
        }
        report.overlaps += RectPairs::countIntersecting(fieldRects, inGroup);
        // Pairs with a frame that is not finite, rare: their places by node.
        const bool oddPairs =
            !odd.isEmpty() || std::any_of(group.cbegin(), group.cend(), [](const BoardNode* a) { return !a->frame.isFinite(); });
        if (oddPairs) {
            QHash<const BoardNode*, qsizetype> slotOf;
            for (qsizetype k = 0; k < field.size(); ++k) {
                if (places[size_t(k)] >= 0)
                    slotOf.insert(field[k], places[size_t(k)]);
            }
            for (qsizetype ai = 0; ai < group.size(); ++ai) {
                const BoardNode* a = group[ai];
                for (const BoardNode* b : a->frame.isFinite() ? odd : othersOf(a)) {
                    if (const qsizetype bi = slotOf.value(b, -1); (bi < 0 || bi > ai) && compared(a, b))
                        ++report.overlaps;
                }
            }
        }
        // Collisions: the first item not touched that a touched member meets, through a grid
        // over the items not touched.
        QList<const BoardNode*> standing;
        QList<Rect> standingRects;
        for (const BoardNode* n : field) {
            if (!touched.contains(n->id)) {
                standing.append(n);
                standingRects.append(n->frame.standardized());
            }
        }
        const NodeGrid standingGrid(standingRects);
        for (const BoardNode* a : group) {
            if (report.collisions.size() >= 3)
                break;
            if (!touched.contains(a->id))
                continue;
            const auto first = [&]() -> const BoardNode* {
                if (!a->frame.isFinite()) {
                    for (const BoardNode* b : othersOf(a)) {
                        if (compared(a, b) && !touched.contains(b->id))
                            return b;
                    }
                    return nullptr;
                }
                for (int i : standingGrid.near(a->frame.standardized())) {
                    if (compared(a, standing[i]))
                        return standing[i];
                }
                return nullptr;
            }();
            if (first)
                collide(a, first);
        }
    }

    const Survey& survey;
    const IdSet& touched;
    ShapeReport& report;
    const std::optional<QUuid>& parent;
    const QList<const BoardNode*>& group;
    const NodeGrid siblings;
};

// 4. Overlaps among siblings, collisions with items that were there before, and items
//    sticking out of their parent.
void checkSiblings(const Survey& survey, const QList<const BoardNode*>& scope, const IdSet& touched,
                   ShapeReport& report)
{
    // Groups by parent, in the order they first appear in the scope.
    QList<std::pair<std::optional<QUuid>, QList<const BoardNode*>>> groups;
    IdMap<qsizetype> groupOf;
    qsizetype topGroup = -1;
    for (const BoardNode* n : scope) {
        qsizetype& slot = n->parent ? groupOf.insert(*n->parent, groupOf.value(*n->parent, -1)).value() : topGroup;
        if (slot < 0) {
            slot = groups.size();
            groups.append({n->parent, {}});
        }
        groups[slot].second.append(n);
    }
    for (const auto& [parent, group] : std::as_const(groups))
        SiblingGroup(survey, touched, report, parent, group).check();
}

// 5. Notes whose text does not fit.
bool crampedNote(const BoardNode& n)
{
    return n.kind == NodeKind::note && NoteMetrics::height(n.text(), n.frame.width(), n.props) > n.frame.height() + 0.5;
}

// 6. Fixed-width texts taller than their frame.
bool crampedText(const BoardNode& n)
{
    if (!n.isFixedWidthText() || n.role())
        return false;
    const QString text = n.text();
    return !text.isEmpty() && n.frame.height() + 8 < BoardText::fittedHeight(text, n.props, n.frame.width());
}

// 7. Very long lines.
bool longLine(const BoardNode& n)
{
    return n.isFixedWidthText() && longerThan(n.text(), 60) && n.frame.width() / textPointSize(n) > 78;
}

// 8. Tables much wider than their content.
bool stretchedTable(const BoardNode& n)
{
    return n.kind == NodeKind::table && n.frame.width() > 1.6 * TableMetrics::size(n.props).width + 120;
}

// 9. Frames with a wide empty strip at the right.
QList<ShapeReport::Roomy> findRoomyFrames(const Survey& survey, const QList<const BoardNode*>& scope)
{
    QList<ShapeReport::Roomy> roomy;
    for (const BoardNode* n : scope) {
        if (n->kind != NodeKind::frame || n->preset() || isDeck(*n) || isSlide(*n) || isBand(*n))
            continue;
        const QList<const BoardNode*> children = survey.lookup.children(n->id);
        if (children.isEmpty())
            continue;
        const QList<const BoardNode*> siblings = n->parent ? survey.lookup.children(*n->parent) : survey.topLevel;
        if (std::any_of(siblings.cbegin(), siblings.cend(), [&](const BoardNode* s) {
                return s != n && s->kind == NodeKind::frame && std::abs(s->frame.width() - n->frame.width()) <= 8;
            }))
            continue;
        double right = children.front()->frame.maxX();
        for (const BoardNode* c : children)
            right = std::max(right, c->frame.maxX());
        const double spare = n->frame.maxX() - right - n->layoutPadding();
        if (spare > std::max(600.0, n->frame.width() / 2))
            roomy.append({titleOrUnnamed(*n), int(std::clamp(spare, -2e9, 2e9))});
    }
    return roomy;
}

// 10. Column and grid frames whose children have uneven widths.
int countUnevenFrames(const Survey& survey, const QList<const BoardNode*>& scope)
{
    int count = 0;
    for (const BoardNode* n : scope) {
        if (n->kind != NodeKind::frame || n->preset() || n->props.contains(u"align"))
            continue;
        const FrameLayout layout = n->layout();
        if (layout != FrameLayout::column && layout != FrameLayout::grid)
            continue;
        std::optional<double> least, most;
        for (const BoardNode* c : survey.lookup.children(n->id)) {
            if (!NodePlacement::stretchable(*c))
                continue;
            least = std::min(least.value_or(c->frame.width()), c->frame.width());
            most = std::max(most.value_or(c->frame.width()), c->frame.width());
        }
        if (most && *most - *least > 8)
            ++count;
    }
    return count;
}

// 11. Frame names covered by a sibling or sticking out above the parent.
int countLabelClashes(const Survey& survey, const QList<const BoardNode*>& scope)
{
    int count = 0;
    for (const BoardNode* n : scope) {
        const std::optional<Rect> label = NodePlacement::labelRect(*n);
        if (!label)
            continue;
        const bool covered = survey.anyNear(*label, [&](const BoardNode& s) {
            return s.id != n->id && s.parent == n->parent && s.frame.intersects(*label);
        });
        const BoardNode* parent = survey.lookup.parent(*n);
        if (covered || (parent && label->minY() < parent->frame.minY()))
            ++count;
    }
    return count;
}

// 13. A label box on the middle of the route that meets an item.
bool labelMeetsItem(const Survey& survey, const BoardEdge& edge, const EdgeRoute& route)
{
    if (!edge.label || edge.label->isEmpty())
        return false;
    const Size size = ShapeReport::edgeLabelSize(*edge.label);
    const Point mid = route.point(0.5);
    const Rect box(mid.x - size.width / 2, mid.y - size.height / 2, size.width, size.height);
    return survey.anyNear(box, [&](const BoardNode& n) {
        const std::optional<Rect> body = inset(n.frame, 1);
        return n.kind != NodeKind::frame && body && body->intersects(box);
    });
}

// 14. A route running through an item that is neither an end, nor around one, nor inside an
//     end frame.
bool crossesItems(const Survey& survey, const BoardNode& from, const BoardNode& to, const EdgeRoute& route)
{
    QList<QUuid> excluded = survey.lookup.ancestorIDs(from) + survey.lookup.ancestorIDs(to);
    excluded << from.id << to.id;
    bool crosses = false;
    for (int i = 2; i <= 18 && !crosses; ++i) {
        const Point p = route.point(double(i) / 20);
        crosses = survey.anyNear(Rect(p, Size{}), [&](const BoardNode& n) {
            const std::optional<Rect> body = inset(n.frame, 2);
            return body && body->contains(p) && !excluded.contains(n.id) &&
                   !(from.kind == NodeKind::frame && survey.isDescendant(n, from)) &&
                   !(to.kind == NodeKind::frame && survey.isDescendant(n, to));
        });
    }
    return crosses;
}

// 12. Edges with an end in the scope, routed as plain as the board draws them, checked by
//     steps 13 and 14.
void checkEdges(const Survey& survey, const Scope& scopeIDs, ShapeReport& report)
{
    for (const BoardEdge& edge : survey.board.edges) {
        if (!scopeIDs.contains(edge.from) && !scopeIDs.contains(edge.to))
            continue;
        const BoardNode* from = survey.lookup.node(edge.from);
        const BoardNode* to = survey.lookup.node(edge.to);
        if (!from || !to)
            continue;
        const auto [sa, sb] = EdgeRoute::sides(edge, from->frame, to->frame);
        const EdgeRoute route =
            EdgeRoute::route(from->frame, to->frame, edge.routeStyle(), sa, sb, 0, 0, 0, 0, std::nullopt);
        report.crampedEdgeLabels += labelMeetsItem(survey, edge, route);
        report.crossingEdges += crossesItems(survey, *from, *to, route);
    }
}

// 15. Advice, in a fixed order.
QStringList advice(const ShapeReport& report)
{
    QStringList w;
    for (const ShapeReport::Outer& o : std::as_const(report.outers)) {
        const double width = o.size.width, height = o.size.height;
        if (!(width > 0 && height > 0) || o.isDeck)
            continue;
        if (height / width > 3)
            w.append(QStringLiteral("「") + o.title + QStringLiteral("」は縦に長い（1:") + oneDecimal(height / width) +
                     QStringLiteral("）。実寸での読みやすさを確認する。手順など意味のある縦の順序は維持してよい"));
        else if (width / height > 3)
            w.append(QStringLiteral("「") + o.title + QStringLiteral("」は横に長い（") + oneDecimal(width / height) +
                     QStringLiteral(":1）。実寸での読みやすさを確認する。順序や対応関係を保ったまま、段に分ける・"
                                    "折り返すなどで横に広げすぎない形を考える"));
    }
    if (report.crampedNotes != 0)
        w.append(QStringLiteral("付箋 %1 枚で本文が入り切らない。必要な情報を削らず、幅・高さ・表示形式を見直す")
                     .arg(report.crampedNotes));
    if (report.crampedTexts != 0)
        w.append(QStringLiteral("文字 %1 件が枠に収まっていない。必要な情報を削らず、高さや構成を見直す（幅を広げて"
                                "一行を長くするより、折り返して縦で受ける方が読みやすい）")
                     .arg(report.crampedTexts));
    if (report.longLines != 0)
        w.append(QStringLiteral("文字 %1 件は一行がとても長い（60 字を大きく越える）。人は行を目で追うので、読みやすい"
                                "長さで折り返すか、段に分けると読みやすい")
                     .arg(report.longLines));
    if (report.stretchedTables != 0)
        w.append(QStringLiteral("表 %1 件は、列が中身よりかなり広い。表をフレームや隣の物の幅に合わせて伸ばす必要は"
                                "ない。中身に合う幅の方が読みやすい")
                     .arg(report.stretchedTables));
    for (const ShapeReport::Roomy& r : std::as_const(report.roomyFrames))
        w.append(QStringLiteral("「") + r.title + QStringLiteral("」は中身の右に ") + QString::number(r.spare) +
                 QStringLiteral(" ほど空いている。空きが意図でなければ、フレームを中身に合わせる"));
    if (report.unevenFrames > 0)
        w.append(QStringLiteral("縦列・格子 %1 件で子の幅が揃っていない。align: stretch で揃う").arg(report.unevenFrames));
    if (report.overlaps > 0)
        w.append(QStringLiteral("重なりが %1 か所。意図した重なりか確認し、読めない箇所だけ位置や余白を調整する")
                     .arg(report.overlaps));
    for (const ShapeReport::Collision& c : std::as_const(report.collisions))
        w.append(QStringLiteral("今回の「") + c.placed + QStringLiteral("」が、前からある「") + c.existing +
                 QStringLiteral("」に重なっている。上に置く意図でなければ、空いている所（例：x ") + whole(c.free.x) +
                 QStringLiteral("・y ") + whole(c.free.y) + QStringLiteral("）へ動かす"));
    if (report.labelClashes > 0)
        w.append(QStringLiteral("フレームの名前が隣にかかっている所が %1 か所").arg(report.labelClashes));
    if (report.crossingEdges > 0)
        w.append(QStringLiteral("線が %1 本、別のまとまりを横切っている。読み順を保ち、線の経路・接続辺・余白を見直す")
                     .arg(report.crossingEdges));
    if (report.crampedEdgeLabels > 0)
        w.append(QStringLiteral("ラベルつきの線のうち %1 本は両端が近く、ラベルが物に重なる。両端を離すか、ラベルを外す")
                     .arg(report.crampedEdgeLabels));
    return w;
}

} // namespace

ShapeReport ShapeReport::make(const Board& board, const IdSet& touched)
{
    ShapeReport report;
    if (touched.isEmpty())
        return report;
    const Survey survey(board);
    const QList<const BoardNode*> outermost = outermostItems(survey.lookup, touched);
    const Scope scopeIDs = scopeOfOutermost(survey, outermost, touched, report);
    const QList<const BoardNode*> scope = scopeInBoardOrder(survey, scopeIDs, report);
    checkSiblings(survey, scope, touched, report);
    for (const BoardNode* n : scope) {
        report.crampedNotes += crampedNote(*n);
        report.crampedTexts += crampedText(*n);
        report.longLines += longLine(*n);
        report.stretchedTables += stretchedTable(*n);
    }
    report.roomyFrames = findRoomyFrames(survey, scope);
    report.unevenFrames = countUnevenFrames(survey, scope);
    report.labelClashes = countLabelClashes(survey, scope);
    checkEdges(survey, scopeIDs, report);
    report.warnings = advice(report);
    return report;
}

} // namespace wexly
