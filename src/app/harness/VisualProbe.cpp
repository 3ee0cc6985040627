// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/harness/VisualProbe.h"

#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"
#include "domain/layout/LayoutEngine.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/CanvasViewport.h"
#include "services/platform/Clock.h"

#include <algorithm>

namespace wexly::VisualProbe {

namespace {

// Seeds boards with known nodes and plays pointer gestures over them. A seeding call turns its
// nodes into create commands and hands them to the model in one act. The gesture probes then look
// their nodes up in the board, work out board points from the frames and pass them to drive, which
// feeds the interaction controller. Lookups return copies, so a node in hand keeps the frame it
// had when it was found. A probe that does not find its nodes returns without doing anything, so a
// seeding call has to come first on an empty board.
std::optional<BoardNode> first(const BoardModel& model, bool (*matches)(const BoardNode&))
{
    for (const BoardNode& node : model.board().nodes) {
        if (matches(node))
            return node;
    }
    return std::nullopt;
}

Point centre(const BoardNode& node) { return node.frame.center(); }

// The row frame's children in reading order ("order" first, then rows, then left to right).
QList<BoardNode> rowChildren(const BoardModel& model, const BoardNode& row)
{
    QList<BoardNode> children = model.board().children(row.id);
    // Stable, so children that readingOrder ranks as equal keep the order the board gave them.
    std::stable_sort(children.begin(), children.end(), LayoutEngine::readingOrder);
    return children;
}


} // namespace

JSONObject textProps(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    JSONObject out;
    // Keys and values are both read as UTF-8, which the Japanese literals in seedFrames need.
    for (const auto& [key, value] : pairs)
        out.insert(QString::fromUtf8(key), JSONValue(QString::fromUtf8(value)));
    return out;
}

BoardNode probeNode(NodeKind kind, Rect frame, std::optional<QUuid> parent, JSONObject props, const Author& author)
{
    // Read once, so the creation and update dates are equal.
    const Date now = Clock::shared().now();
    BoardNode node;
    // The id exists before the board sees the node, which lets seedFrames pass row.id as the
    // parent of notes created in the same edit.
    node.id = QUuid::createUuid();
    node.kind = kind;
    node.frame = frame;
    node.parent = parent;
    node.props = std::move(props);
    node.author = author;
    node.createdAt = now;
    node.updatedAt = now;
    return node;
}

void seedBoard(BoardModel& model, const QList<BoardNode>& nodes, const QString& summary)
{
    QList<BoardCommand> commands;
    for (const BoardNode& node : nodes)
        commands.append(BoardCommand::create(node));
    // A refusal leaves the board as it was; the probe goes on with whatever it holds.
    (void)model.act(commands, summary);
}

void drive(BoardModel& model, Point from, Point to, bool release, bool option)
{
    // A copy, so a viewport that changes during the drag does not shift the later screen points.
    const CanvasViewport viewport = model.viewport();
    CanvasInteraction* interaction = model.interaction();
    if (!interaction)
        return;
    interaction->mouseDown(viewport.toScreen(from), from, 1, false, option);
    for (int k = 1; k <= 12; ++k) {
        // Evenly spaced steps: a drag of 240 to the right moves 20 at k = 1 and 120 at k = 6. The
        // last step takes `to` itself, so rounding cannot leave it beside the release point.
        const Point p = k == 12 ? to : Point{from.x + (to.x - from.x) * k / 12, from.y + (to.y - from.y) * k / 12};
        interaction->mouseDragged(viewport.toScreen(p), p, false);
    }
    // Without a release the gesture stays open in the controller, which is how the drag probes
    // below leave it.
    if (release)
        interaction->mouseUp(viewport.toScreen(to), to, false);
}

std::optional<BoardNode> loose(const BoardModel& model)
{
    return first(model, [](const BoardNode& n) { return n.kind == NodeKind::note && !n.parent; });
}

std::optional<BoardNode> rowFrame(const BoardModel& model)
{
    return first(model, [](const BoardNode& n) {
        // Has to match the title seedFrames writes; if they differ, dragIntoRow and dragOutOfRow
        // return without a gesture.
        return n.kind == NodeKind::frame && n.stringProp(u"title") == QStringLiteral("体験の流れ");
    });
}

std::optional<std::pair<BoardNode, BoardNode>> twoCards(const BoardModel& model)
{
    QList<BoardNode> cards;
    for (const BoardNode& node : model.board().nodes) {
        if (node.kind != NodeKind::frame)
            cards.append(node);
    }
    if (cards.size() < 2)
        return std::nullopt;
    // Sorted by left edge, with ties in board order. Notes inside frames count too: with the
    // frames as seedFrames writes them, the edges 340, 540, 740 and 420 give the first row note
    // and the loose one.
    std::stable_sort(cards.begin(), cards.end(),
                     [](const BoardNode& a, const BoardNode& b) { return a.frame.minX() < b.frame.minX(); });
    return std::pair{cards[0], cards[1]};
}

std::optional<BoardNode> firstFreeFrame(const BoardModel& model)
{
    return first(model, [](const BoardNode& n) { return n.kind == NodeKind::frame && n.layout() == FrameLayout::free; });
}

void seedFrames(BoardModel& model)
{
    const Author& author = model.humanAuthor();
    // The row covers y 140 to 320. The loose note starts at y 420 and the free frame at y 400, so
    // both begin clear of it.
    const BoardNode row = probeNode(NodeKind::frame, Rect(320, 140, 640, 180), std::nullopt,
                                    textProps({{"title", "体験の流れ"}, {"layout", "row"}}), author);
    seedBoard(model,
              {
                  row,
                  probeNode(NodeKind::note, Rect(340, 190, 180, 96), row.id, textProps({{"text", "計画：候補を集める"}}), author),
                  probeNode(NodeKind::note, Rect(540, 190, 180, 96), row.id, textProps({{"text", "当日：集合と共有"}}), author),
                  probeNode(NodeKind::note, Rect(740, 190, 180, 96), row.id, textProps({{"text", "あと：見返す"}}), author),
                  probeNode(NodeKind::note, Rect(420, 420, 180, 96), std::nullopt,
                            textProps({{"text", "写真を後から一緒に見返したい"}, {"color", "blue"}}), author),
                  probeNode(NodeKind::frame, Rect(700, 400, 300, 220), std::nullopt,
                            textProps({{"title", "メモ"}, {"layout", "free"}}), author),
              },
              QStringLiteral("見た目の確認用"));
    model.setViewport(CanvasViewport());
}

void dragIntoRow(BoardModel& model)
{
    const std::optional<BoardNode> note = loose(model);
    const std::optional<BoardNode> row = rowFrame(model);
    if (!note || !row)
        return;
    const QList<BoardNode> children = rowChildren(model, *row);
    if (children.size() < 2)
        return;
    // A point 30 inside the second child's left edge, in its left half. With the seeded frames
    // that is (570, 238), from a press at (510, 468).
    drive(model, centre(*note), Point{children[1].frame.minX() + 30, children[0].frame.midY()}, false, false);
}

void dragOutOfRow(BoardModel& model)
{
    const std::optional<BoardNode> row = rowFrame(model);
    if (!row)
        return;
    const QList<BoardNode> children = rowChildren(model, *row);
    if (children.size() < 2)
        return;
    const Point c = centre(children[1]);
    // Far enough down to leave the row: from the seeded centre (630, 238) the pointer ends at
    // (670, 498), below the row's bottom edge at 320.
    drive(model, c, Point{c.x + 40, c.y + 260}, false, false);
}

void hoverLoose(BoardModel& model)
{
    const std::optional<BoardNode> note = loose(model);
    // This does not go through drive, so it checks for a missing controller itself.
    if (note && model.interaction())
        model.interaction()->hover(centre(*note));
}

void selectLoose(BoardModel& model)
{
    if (const std::optional<BoardNode> note = loose(model))
        model.select(QList<QUuid>{note->id});
}

void optionDrag(BoardModel& model)
{
    const std::optional<BoardNode> note = loose(model);
    if (!note)
        return;
    const Point c = centre(*note);
    // The option flag goes to the controller with the press alone. On the seeded board the drag
    // runs from (510, 468) to (750, 508), which lies inside the free frame.
    drive(model, c, Point{c.x + 240, c.y + 40}, false, true);
}

void grabFrame(BoardModel& model)
{
    const std::optional<BoardNode> frame = firstFreeFrame(model);
    if (!frame)
        return;
    // seedFrames puts no child in this frame, so the press at its centre meets no node of the
    // frame's own.
    const Point c = centre(*frame);
    drive(model, c, Point{c.x + 120, c.y + 60}, false, false);
}

void selectEdge(BoardModel& model)
{
    // first() needs a list that is not empty.
    if (!model.board().edges.isEmpty())
        model.selectEdge(model.board().edges.first().id);
}

} // namespace wexly::VisualProbe
