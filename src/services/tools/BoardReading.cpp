// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/tools/BoardTools.h"

#include "domain/board/Board.h"
#include "domain/board/BoardLookup.h"
#include "domain/board/BoardMode.h"
#include "domain/board/EdgeStyle.h"
#include "domain/core/EdgeSide.h"
#include "domain/core/Uuid.h"
#include "domain/entity/Cardinality.h"
#include "domain/layout/BoardBand.h"
#include "domain/layout/LayoutEngine.h"
#include "domain/presets/ComponentRegistry.h"
#include "domain/presets/Preset.h"
#include "domain/session/SessionText.h"
#include "domain/slides/BoardSlides.h"
#include "domain/slides/SlideRenderOutputs.h"
#include "domain/table/TableReadable.h"
#include "services/tools/BoardToolHost.h"
#include "services/tools/CommentTools.h"

#include <QtCore/QMap>

#include <algorithm>
#include <cmath>
#include <deque>

namespace wexly::BoardTools {

namespace {

// Answers a read of the board, as a short text outline or as JSON with nodes, edges and comments.
// The input is first turned into a ReadRequest, which selects a set of nodes in board order; both
// forms are then rendered from that set. One index, built at the start of a read, is handed down
// to the helpers for parent and child lookups. The board itself is not changed, but reading a
// slide without a finished render queues one with the host. The geometry helpers are also used for
// reporting newly placed nodes.
struct ReadRequest {
    // Empty means no filter by id.
    QList<QUuid> ids;
    std::optional<QUuid> frame;
    // Levels below `frame`, where 1 is its direct children. No value means no limit, and without a
    // frame it has no effect.
    std::optional<qint64> depth;
    bool summary = false;
};

// Members of the wrong type are ignored, not refused, and leave the default in place. The depth is
// cut toward zero and raised to at least 1: 2.9 gives 2, and 0 or -3 gives 1. The magnitude test
// also drops NaN and keeps the cast to qint64 within its range.
ReadRequest request(const JSONValue& input)
{
    ReadRequest out;
    out.ids = uuids(strings(input.find(u"ids")));
    if (const JSONValue* frame = input.find(u"frame"); frame && frame->isString())
        out.frame = uuidFromString(frame->string());
    // Beyond this many levels nothing is deeper than a board can nest anyway.
    if (const std::optional<double> depth = number(input.find(u"depth")); depth && std::abs(*depth) < 1e9)
        out.depth = std::max<qint64>(1, qint64(std::trunc(*depth)));
    if (const JSONValue* summary = input.find(u"summary"); summary && summary->isBool())
        out.summary = summary->boolean();
    return out;
}

// The read set in board order.
QList<const BoardNode*> readSet(const Board& board, const Board::Index& index, const ReadRequest& request)
{
    // When both ids and a frame are given, a node must pass both filters. A set also makes
    // duplicate ids harmless.
    IdSet wanted;
    for (const QUuid& id : request.ids)
        wanted.insert(id);
    IdSet inFrame;
    if (request.frame) {
        // The frame itself belongs to the read set, at level 0.
        inFrame.insert(*request.frame);
        // The walk is breadth-first, so a frame is first reached at its smallest level. With the
        // `expanded` check, a depth-first walk could expand a frame too deep first and lose
        // children that a shorter way would reach.
        std::deque<std::pair<QUuid, qint64>> queue{{*request.frame, 0}};
        IdSet expanded;
        while (!queue.empty()) {
            const auto [id, level] = queue.front();
            queue.pop_front();
            // With depth 1 the start frame passes (0 + 1 > 1 is false) and its children are taken,
            // but a child frame at level 1 stops here: it is listed and its contents are not.
            if (request.depth && level + 1 > *request.depth)
                continue;
            // Parents that form a loop would otherwise keep the queue from ever emptying.
            if (expanded.contains(id))
                continue;
            expanded.insert(id);
            for (const BoardNode* child : board.childNodes(id, index)) {
                inFrame.insert(child->id);
                // Children of other kinds join the set, but the walk does not go on below them.
                if (child->kind == NodeKind::frame)
                    queue.push_back({child->id, level + 1});
            }
        }
    }
    QList<const BoardNode*> out;
    // Walking the board's own list gives the order and drops requested ids that name no node.
    for (const BoardNode& node : board.nodes) {
        if (!wanted.isEmpty() && !wanted.contains(node.id))
            continue;
        if (request.frame && !inFrame.contains(node.id))
            continue;
        out.append(&node);
    }
    return out;
}

QString authorName(const Author& author, const std::optional<QUuid>& me)
{
    // Without a session id in `me`, each agent is reported as "other".
    if (!author.isAgent())
        return QStringLiteral("human");
    return me && author.asAgent()->sessionID == *me ? QStringLiteral("me") : QStringLiteral("other");
}

// Adds what is known of a slide's render to its object. A slide without HTML gets nothing; one
// with no output yet is queued and marked as in progress, so the overflow can be reported by a
// later read.
void renderFacts(const BoardNode& slide, const Board& board, BoardToolHost& host, JSONObject& object)
{
    const std::optional<QString> html = slideHTML(slide);
    if (!html)
        return;
    DeckStyle style;
    // The deck's theme and accent go into the key along with the HTML and the size. A slide
    // outside a deck keeps the default style.
    if (const BoardNode* deckNode = deck(board, slide.id))
        style = {deckTheme(*deckNode), deckAccent(*deckNode)};
    const SlideRenderKey key = slideRenderKey(*html, slide.frame.standardized().size, style, 2);
    const SlideRenderOutputs* outputs = host.slideRenderOutputs();
    // A host without an output store is treated like a missing output, so the render is still
    // queued.
    const std::optional<SlideRenderOutput> output = outputs ? outputs->output(key) : std::nullopt;
    if (!output) {
        host.queueSlideRender(key);
        object.insert(QStringLiteral("rendered"),
                      JSONValue(QStringLiteral("描いている途中（少し後に read_board で、はみ出しを確かめられる）")));
        return;
    }
    object.insert(QStringLiteral("rendered"),
                  JSONValue(QString::number(key.width) + QLatin1Char('x') + QString::number(key.height)));
    // Overflow up to and including 2 is not reported; 2.5 is.
    if (output->overflowY > 2)
        object.insert(QStringLiteral("overflow_bottom_px"), JSONValue(rounded(output->overflowY)));
    if (output->overflowX > 2)
        object.insert(QStringLiteral("overflow_right_px"), JSONValue(rounded(output->overflowX)));
}

// The corner of the slide that holds the node, found through the index (no scans per node).
Point slideOrigin(const Board& board, const Board::Index& index, const BoardNode& node)
{
    // The search starts at the parent, so a slide is not measured against itself: its own x and y
    // do not become 0.
    const BoardNode* current = &node;
    // The step limit ends the climb if the parents form a loop; a chain without one cannot be
    // longer than the number of nodes.
    for (qsizetype steps = 0; current->parent && steps <= board.nodes.size(); ++steps) {
        // A parent that is not on the board ends the search like a missing slide, with the default
        // Point.
        const qsizetype at = index.position.value(*current->parent, -1);
        if (at < 0)
            return {};
        current = &board.nodes[at];
        if (isSlide(*current))
            return current->frame.standardized().origin;
    }
    return {};
}

// Shared by geometry and nodeObject, so both report positions alike. A node at (1040, 260) with
// the origin (1000, 200) gives x 40 and y 60; width and height do not depend on the origin.
JSONObject placement(const BoardNode& node, Point origin)
{
    const Rect frame = node.frame.standardized();
    return JSONObject{{QStringLiteral("x"), JSONValue(rounded(frame.minX() - origin.x))},
                      {QStringLiteral("y"), JSONValue(rounded(frame.minY() - origin.y))},
                      {QStringLiteral("w"), JSONValue(rounded(frame.width()))},
                      {QStringLiteral("h"), JSONValue(rounded(frame.height()))}};
}

JSONValue nodeObject(const BoardNode& node, const Board& board, const Board::Index& index, BoardToolHost& host,
                     const IdSet& selection, const std::optional<QUuid>& me)
{
    JSONObject object = placement(node, slideOrigin(board, index, node));
    object.insert(QStringLiteral("id"), JSONValue(uuidString(node.id)));
    const std::optional<QString> presetName = node.preset();
    // A preset name that cannot be resolved leaves this empty, and the node is then described by
    // its kind and props like an ordinary one.
    const std::optional<Preset> preset = presetName ? Preset::named(*presetName) : std::nullopt;
    if (preset) {
        object.insert(QStringLiteral("kind"), JSONValue(preset->name));
        // The folded props stand for the whole composite; read leaves its descendants out of the
        // list.
        object.insert(QStringLiteral("props"), JSONValue(preset->fold(node, board)));
    } else {
        object.insert(QStringLiteral("kind"), JSONValue(toString(node.kind)));
        object.insert(QStringLiteral("props"),
                      JSONValue(node.kind == NodeKind::table ? TableMetrics::readable(node.props) : node.props));
    }
    object.insert(QStringLiteral("author"), JSONValue(authorName(node.author, me)));
    // Marks only a last edit by a human. An edit by an agent is not mentioned.
    if (node.editedBy && !node.editedBy->isAgent())
        object.insert(QStringLiteral("editedByHuman"), JSONValue(true));
    if (node.parent)
        object.insert(QStringLiteral("parent"), JSONValue(uuidString(*node.parent)));
    // Flags such as this one are written only when true, so a missing member means false.
    if (selection.contains(node.id))
        object.insert(QStringLiteral("selected"), JSONValue(true));
    if (node.pinned)
        object.insert(QStringLiteral("pinned"), JSONValue(true));
    // This tests the resolved preset, not the mere presence of a name, so a frame with an unknown
    // preset still gets these members.
    if (node.kind == NodeKind::frame && !preset) {
        // A frame reports either its mode or, when it has none, its layout, but not both. Cells
        // are added only for the modes that isFrameMode accepts.
        if (const std::optional<BoardMode> frameMode = mode(node)) {
            object.insert(QStringLiteral("mode"), JSONValue(toString(*frameMode)));
            if (isFrameMode(*frameMode))
                object.insert(QStringLiteral("cells"), bandCells(node, board));
        } else {
            object.insert(QStringLiteral("layout"), JSONValue(toString(node.layout())));
        }
        if (isSlide(node)) {
            if (const std::optional<int> slideNo = slideNumber(board, node.id))
                object.insert(QStringLiteral("slide_number"), JSONValue(*slideNo));
            renderFacts(node, board, host, object);
        }
        if (isDeck(node))
            object.insert(QStringLiteral("deck"), JSONValue(true));
    }
    return JSONValue(object);
}

// The ends, id and kind are always present. The other members appear only when the edge sets them,
// so a missing one means that the edge has no value of its own.
JSONValue edgeObject(const BoardEdge& edge)
{
    JSONObject object{{QStringLiteral("id"), JSONValue(uuidString(edge.id))},
                      {QStringLiteral("from"), JSONValue(uuidString(edge.from))},
                      {QStringLiteral("to"), JSONValue(uuidString(edge.to))},
                      {QStringLiteral("kind"), JSONValue(toString(edge.kind))}};
    if (edge.label)
        object.insert(QStringLiteral("label"), JSONValue(*edge.label));
    if (edge.route)
        object.insert(QStringLiteral("route"), JSONValue(toString(*edge.route)));
    if (edge.fromSide)
        object.insert(QStringLiteral("from_side"), JSONValue(toString(*edge.fromSide)));
    if (edge.toSide)
        object.insert(QStringLiteral("to_side"), JSONValue(toString(*edge.toSide)));
    if (edge.fromColumn)
        object.insert(QStringLiteral("from_column"), JSONValue(*edge.fromColumn));
    if (edge.toColumn)
        object.insert(QStringLiteral("to_column"), JSONValue(*edge.toColumn));
    if (edge.fromEnd)
        object.insert(QStringLiteral("from_end"), JSONValue(toString(*edge.fromEnd)));
    if (edge.toEnd)
        object.insert(QStringLiteral("to_end"), JSONValue(toString(*edge.toEnd)));
    if (edge.color)
        object.insert(QStringLiteral("color"), JSONValue(*edge.color));
    if (edge.width)
        object.insert(QStringLiteral("width"), JSONValue(*edge.width));
    if (edge.dash)
        object.insert(QStringLiteral("dash"), JSONValue(toString(*edge.dash)));
    if (edge.arrow)
        object.insert(QStringLiteral("arrow"), JSONValue(toString(*edge.arrow)));
    return JSONValue(object);
}

// Frames that carry a preset count as composites: the outline counts them among the children but
// gives them no line.
bool isPlainFrame(const BoardNode& node) { return node.kind == NodeKind::frame && !node.hasPreset(); }

QString groupName(const BoardNode& node)
{
    if (const std::optional<QString> name = node.preset())
        if (const std::optional<Preset> preset = Preset::named(*name))
            return preset->displayLabel();
    // The name is used as it is, while placedGroupName passes it through localizedText.
    return ComponentRegistry::definition(node.kind).name;
}

// Collects the outline's lines during the recursion. Board, index and set are held by reference
// and must outlive it, which holds for its use as a local in summaryText.
struct Outline {
    const Board& board;
    const Board::Index& index;
    const IdSet& inSet;
    QStringList lines;
    IdSet written;

    void frameLine(const BoardNode& frame, int indent)
    {
        // A board read from a file may loop its parents; each frame is written once.
        if (written.contains(frame.id) || indent > Board::maximumDepth)
            return;
        // Marked before going down, so that a loop leading back to this frame finds it already
        // written.
        written.insert(frame.id);
        const QList<const BoardNode*> children = board.childNodes(frame.id, index);
        // Counts the direct children by display name, whether or not they are in the read set.
        // Three children named A and one named B give "A 3、B 1".
        QMap<QString, qint64> groups;
        for (const BoardNode* child : children)
            ++groups[groupName(*child)];
        QStringList entries;
        for (auto it = groups.cbegin(); it != groups.cend(); ++it)
            entries.append(it.key() + QLatin1Char(' ') + QString::number(it.value()));
        entries.sort();
        const QString title = frame.title().isEmpty() ? QStringLiteral("（名前なし）") : frame.title();
        // Two spaces per level: a frame at indent 2 starts after four spaces.
        lines.append(QString(indent * 2, QLatin1Char(' ')) + QStringLiteral("- 「") + title + QStringLiteral("」 id ") +
                     uuidString(frame.id) + QStringLiteral("（") + toString(frame.layout()) + QStringLiteral("）：") +
                     (children.isEmpty() ? QStringLiteral("空") : entries.join(QStringLiteral("、"))));
        // Only plain frames of the read set get lines of their own, so a depth limit also limits
        // the outline.
        for (const BoardNode* child : children)
            if (isPlainFrame(*child) && inSet.contains(child->id))
                frameLine(*child, indent + 1);
    }
};

QString summaryText(const Board& board, const Board::Index& index, const QList<const BoardNode*>& set)
{
    IdSet inSet;
    for (const BoardNode* node : set)
        inSet.insert(node->id);
    QList<const BoardNode*> roots;
    qint64 outside = 0;
    for (const BoardNode* node : set) {
        // Judged against the read set, not the board. When one frame is read, that frame becomes
        // the root even if it sits inside another.
        const bool parentOutside = !node->parent || !inSet.contains(*node->parent);
        if (isPlainFrame(*node)) {
            if (parentOutside)
                roots.append(node);
        } else if (!node->isPresetPart() && parentOutside) {
            // Counts nodes other than plain frames whose parent is not in the set; parts of a
            // preset are left out. A note requested by its id alone counts here even if it lies in
            // a frame.
            ++outside;
        }
    }
    // Roots that are equal in reading order keep their board order.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const BoardNode* a, const BoardNode* b) { return LayoutEngine::readingOrder(*a, *b); });
    // The initializers follow the order of the members in Outline, so reordering those means
    // changing this line too.
    Outline outline{board, index, inSet, {}, {}};
    for (const BoardNode* root : roots)
        outline.frameLine(*root, 0);
    if (outside > 0)
        outline.lines.append(QStringLiteral("- フレームの外：") + QString::number(outside) + QStringLiteral(" 件"));
    // The count covers the whole set, including parts of composites that the outline does not
    // list.
    return QStringLiteral("版 ") + QString::number(board.version) + QStringLiteral("、要素 ") +
           QString::number(set.size()) + QStringLiteral(" 件\n") +
           (outline.lines.isEmpty() ? QStringLiteral("（フレームなし）") : outline.lines.join(QLatin1Char('\n')));
}

// `alongX` picks the axis names: a band with start 120 and length 300 becomes x 120, w 300 when
// true, and y 120, h 300 when false.
JSONArray bands(const QList<LayoutEngine::LanesGrid::Band>& list, bool alongX)
{
    JSONArray out;
    for (const LayoutEngine::LanesGrid::Band& band : list)
        out.append(JSONValue(JSONObject{{QStringLiteral("name"), JSONValue(band.name)},
                                        {alongX ? QStringLiteral("x") : QStringLiteral("y"), JSONValue(rounded(band.start))},
                                        {alongX ? QStringLiteral("w") : QStringLiteral("h"),
                                         JSONValue(rounded(band.length))}}));
    return out;
}

} // namespace

// Finds the slide from the board alone, for callers that have no index; nodeObject uses
// slideOrigin instead.
JSONObject geometry(const BoardNode& node, const Board& board)
{
    Point origin;
    if (const BoardNode* slide = slideContaining(board, node.id))
        origin = slide->frame.standardized().origin;
    return placement(node, origin);
}

JSONValue bandCells(const BoardNode& frame, const Board& board)
{
    // Steps and lanes run across each other: in a vertical grid the steps are measured along y and
    // the lanes along x, otherwise the reverse.
    const LayoutEngine::LanesGrid grid = LayoutEngine::lanesGrid(frame, board.children(frame.id));
    // A timeline reports its points along one axis and a single extent for the other, taken from
    // the first lane. In a horizontal one the points carry x and w, and the frame-wide y and h
    // complete them.
    if (mode(frame) == BoardMode::timeline) {
        JSONObject out{{QStringLiteral("points"), JSONValue(bands(grid.steps, !grid.vertical))}};
        // first() needs an element, so a grid without lanes gives 0 for both values.
        const double start = grid.lanes.isEmpty() ? 0 : grid.lanes.first().start;
        const double length = grid.lanes.isEmpty() ? 0 : grid.lanes.first().length;
        out.insert(grid.vertical ? QStringLiteral("x") : QStringLiteral("y"), JSONValue(rounded(start)));
        out.insert(grid.vertical ? QStringLiteral("w") : QStringLiteral("h"), JSONValue(rounded(length)));
        return JSONValue(out);
    }
    return JSONValue(JSONObject{{QStringLiteral("steps"), JSONValue(bands(grid.steps, !grid.vertical))},
                                {QStringLiteral("lanes"), JSONValue(bands(grid.lanes, grid.vertical))}});
}

Outcome read(const JSONValue& input, BoardToolHost& host, const std::optional<QUuid>& me)
{
    const Board& board = host.board();
    // The index holds positions in board.nodes, so it fits only the board as it is now and must be
    // rebuilt after a change to the nodes.
    const Board::Index index = board.makeIndex();
    const ReadRequest req = request(input);
    const QList<const BoardNode*> set = readSet(board, index, req);
    const QString count = QString::number(set.size());
    Outcome outcome;
    // The outline returns early and carries no edges, comments or selection.
    if (req.summary) {
        outcome.result = summaryText(board, index, set);
        outcome.actions.append(
            ActionRow::make(ActionRow::Kind::readBoard, SessionText::localized("ボードの概要を読む（%lld 件）", {count})));
        return outcome;
    }
    IdSet inSet;
    for (const BoardNode* node : set)
        inSet.insert(node->id);
    IdSet selection;
    for (const QUuid& id : host.selection())
        selection.insert(id);
    IdSet folded; // the parts inside placed composites of the set
    // Descendants of a composite are hidden even if their ids were requested along with it. A part
    // requested without its composite is still listed.
    for (const BoardNode* node : set)
        if (node->preset())
            for (const QUuid& id : board.descendantIDs(node->id, index))
                folded.insert(id);
    JSONArray nodes;
    for (const BoardNode* node : set)
        if (!folded.contains(node->id))
            nodes.append(nodeObject(*node, board, index, host, selection, me));
    JSONArray edges;
    // One end in the set is enough, so an edge may name a node that is not in the list. This shows
    // the connections that lead out of the part being read.
    for (const BoardEdge& edge : board.edges)
        if (inSet.contains(edge.from) || inSet.contains(edge.to))
            edges.append(edgeObject(edge));
    const bool restricted = !req.ids.isEmpty() || req.frame.has_value();
    JSONObject result{{QStringLiteral("edges"), JSONValue(edges)},
                      {QStringLiteral("nodes"), JSONValue(nodes)},
                      {QStringLiteral("version"), JSONValue(board.version)}};
    // No set is passed for a read of the whole board; a restricted read hands over its own set.
    const JSONArray comments = CommentTools::json(board, restricted ? std::optional<IdSet>(inSet) : std::nullopt, me);
    if (!comments.isEmpty())
        result.insert(QStringLiteral("comments"), JSONValue(comments));
    outcome.result = JSONValue(result).encodedString(false);
    QString text;
    // A requested frame that is not on the board has no name to show and falls to the last
    // wording.
    if (!restricted)
        text = SessionText::localized("ボード全体を読む（%lld 件）", {count});
    else if (req.frame && board.node(*req.frame))
        text = SessionText::localized("「%@」の中を読む（%lld 件）", {board.displayName(*req.frame), count});
    else
        text = SessionText::localized("ボードの %lld 件を読む", {count});
    // The row carries at most the first 20 ids in board order, while the count in its text is that
    // of the full set.
    QList<QUuid> shown;
    for (qsizetype i = 0; i < set.size() && i < 20; ++i)
        shown.append(set[i]->id);
    outcome.actions.append(ActionRow::make(ActionRow::Kind::readBoard, text, shown));
    return outcome;
}

} // namespace wexly::BoardTools
