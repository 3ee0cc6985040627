// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardViewTestSupport.h"

#include "domain/asks/Asks.h"
#include "domain/board/BoardCommand.h"
#include "domain/slides/SlideSlotCache.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/BoardModelAsks.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/KindIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_states_tests {

using namespace wexly;
using namespace wexly::view_test;

namespace {

// Worked out from the board alone, with no model involved, so a test can hold the order a model
// keeps after a sync against one that owes nothing to that model.
QList<QUuid> renderOrder(const Board& board) { return idsOf(board.nodesInRenderOrder()); }

BoardNode note(unsigned n, const QString& text, std::optional<QUuid> parent = {})
{
    return withProp(makeNode(uid(n), NodeKind::note, parent), QStringLiteral("text"), JSONValue(text));
}

IdSet idSet(std::initializer_list<unsigned> numbers)
{
    IdSet set;
    for (unsigned n : numbers)
        set.insert(uid(n));
    return set;
}

// The same board opened afresh: what every sync must end up equal to.
void expectAsRebuilt(BoardModel& model)
{
    // The fresh model gets the same board but has kept nothing from earlier syncs, so a difference
    // below points to something the synced model carried over wrongly.
    const auto fresh = openModel(model.board());
    EXPECT_EQ(model.orderedIDs(), fresh->orderedIDs());
    // An ASSERT in a helper leaves only the helper. Callers that loop must check HasFailure()
    // afterwards, or they would go on from a state already known to be wrong.
    ASSERT_EQ(model.states().size(), fresh->states().size());
    // The copies are counted first because the node comparison below holds only for an id that
    // occurs once. Paper is compared for repeated ids as well.
    IdMap<int> copies;
    for (const BoardNode& node : model.board().nodes)
        ++copies[node.id];
    for (auto it = fresh->states().cbegin(); it != fresh->states().cend(); ++it) {
        const NodeState* mine = model.state(it.key());
        ASSERT_NE(mine, nullptr);
        // A repeated id: a build takes the last copy, a sync the first.
        if (copies.value(it.key()) == 1) {
            EXPECT_EQ(mine->node(), (*it)->node());
        }
        EXPECT_EQ(mine->paper(), (*it)->paper());
    }
    // Few ids are put in the drawing order, and found, through the kept positions: the same
    // answers as the order itself and the list, for pairs of every node and a missing id.
    const QList<BoardNode>& nodes = model.board().nodes;
    // The numbers these tests hand out stay below two thousand, so 0xDEAD (57005) is in none of
    // their boards.
    const QUuid missing = uid(0xDEAD);
    // Each id's places in the order, found once: a pair's ids in the order are their places
    // sorted, where a pass over the whole order for every pair took most of these cases' time.
    const QList<QUuid>& order = model.orderedIDs();
    // A list per id, not a single place, so that an id standing more than once in the order keeps
    // all its positions.
    IdMap<QList<qsizetype>> places;
    for (qsizetype p = 0; p < order.size(); ++p)
        places[order.at(p)].append(p);
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        // Every third node is paired with the missing id, the others with a node further along:
        // with 24 nodes, i = 1 gives index 10 and i = 5 gives 38 % 24 = 14. On an empty board the
        // loop does not run, so the modulo has no zero divisor. Should both ids be equal, the set
        // simply holds one.
        const IdSet pair{nodes.at(i).id, i % 3 == 0 ? missing : nodes.at((i * 7 + 3) % nodes.size()).id};
        QList<qsizetype> at;
        for (const IdKey& id : pair)
            at.append(places.value(id));
        // The places were gathered in the set's own iteration order, which says nothing about
        // drawing. Sorting them gives the sequence in which the two ids stand in the drawing
        // order; the missing id contributed no place.
        std::sort(at.begin(), at.end());
        QList<QUuid> filtered;
        for (const qsizetype p : at)
            filtered.append(order.at(p));
        EXPECT_EQ(model.inDrawingOrder(pair), filtered);
        // Two levels of answer: an empty optional means the kept positions cannot tell, and that
        // is accepted here. Once there is an answer it must be right, so a node of the board may
        // not come back as null.
        if (const std::optional<const BoardNode*> kept = model.keptNode(nodes.at(i).id)) {
            ASSERT_NE(*kept, nullptr);
            // Compared by value with the board's own lookup, so for a repeated id both must settle
            // on an equal copy.
            EXPECT_EQ(**kept, *model.board().node(nodes.at(i).id));
        }
    }
    // For an id that is not on the board a given answer must be null. No answer at all is accepted
    // here too.
    if (const std::optional<const BoardNode*> kept = model.keptNode(missing)) {
        EXPECT_EQ(*kept, nullptr);
    }
}

} // namespace

// The ids handed to the sync are a promise about what changed. The board also changes nodes
// outside that set, and their states must keep the old text, which shows that the sync relies on
// the set instead of comparing the whole board.
TEST(BoardModelStatesTests, SyncUpdatesExactlyTheTouchedIdsByEitherLookup)
{
    // Eight ids are looked up one by one, nine through an index: both give the same states.
    for (const IdSet& touched : {idSet({1, 2, 3, 4, 5, 6, 7, 20}), idSet({1, 2, 3, 4, 5, 6, 7, 8, 20})}) {
        QList<BoardNode> nodes;
        for (unsigned n = 1; n <= 10; ++n)
            nodes.append(note(n, QStringLiteral("old")));
        const auto model = openModel(makeBoard(nodes));
        // Node 3 is removed further down while node 1 stays, so the selection will hold one id
        // that is gone and one that is not, in an order of its own.
        model->select(QList<QUuid>{uid(3), uid(1)});
        const NodeState* kept = model->state(uid(1));
        // This counter watches node 5, not the state held in kept. Node 5 is in both touched sets
        // but keeps its text, so its state must not report a change.
        Count keptChanged(model->state(uid(5)), &NodeState::nodeChanged);
        Count statesChanged(model.get(), &BoardModel::statesChanged);
        Count orderChanged(model.get(), &BoardModel::orderedIDsChanged);

        // A copy is edited, so the model still shows the old board until replaceBoard hands over
        // the new one together with the touched ids.
        Board board = model->board();
        for (BoardNode& node : board.nodes) {
            if (node.id != uid(5)) // touched without a change
                node.props.insert(QStringLiteral("text"), JSONValue(QStringLiteral("new")));
        }
        board.nodes.removeAt(2); // node 3
        board.nodes.append(note(20, QStringLiteral("added")));
        // Nodes 9 and 10 have new text in this board but are in neither set; node 8 is only in the
        // larger one. Their states are updated accordingly.
        replaceBoard(*model, board, touched);

        EXPECT_EQ(model->state(uid(1)), kept) << "a state outlives edits of its node";
        EXPECT_EQ(model->state(uid(1))->node().text(), QStringLiteral("new"));
        EXPECT_EQ(model->state(uid(20))->node().text(), QStringLiteral("added"));
        EXPECT_EQ(model->state(uid(3)), nullptr);
        EXPECT_EQ(model->state(uid(10))->node().text(), QStringLiteral("old")) << "untouched ids are not examined";
        EXPECT_EQ(keptChanged.n, 0);
        // One removal and one addition come in the same sync and are reported together, by one
        // signal for the states and one for the order.
        EXPECT_EQ(statesChanged.n, 1);
        EXPECT_EQ(orderChanged.n, 1);
        EXPECT_EQ(model->orderedIDs(), renderOrder(board));
        EXPECT_EQ(model->selection(), QList<QUuid>({uid(3), uid(1)})) << "pruning is a step of its own";

        // The log starts only now, after the sync, so it holds what pruning itself reports: one
        // call with the shortened selection. The second pruning finds nothing to drop and must
        // stay silent.
        SelectionLog log(*model);
        model->pruneSelection();
        EXPECT_EQ(model->selection(), QList<QUuid>{uid(1)});
        EXPECT_EQ(log.calls, QList<QList<QUuid>>{QList<QUuid>{uid(1)}});
        model->pruneSelection();
        EXPECT_EQ(log.calls.size(), 1);
    }
}

TEST(BoardModelStatesTests, StatesShareTheBoardsNodesThroughEditsShiftsAndUndo)
{
    // Past one chunk of nodes, so that an edit copies one chunk and a removal shifts the rest:
    // afterwards every state shows the board's own node, keeping no earlier chunk alive.
    QList<BoardNode> nodes;
    for (unsigned n = 1; n <= 300; ++n)
        nodes.append(note(n, QStringLiteral("n%1").arg(n)));
    const auto model = openModel(makeBoard(nodes));
    // Addresses are compared, not values: a state holding an equal copy of its node would fail.
    // This needs unique ids, as two entries with one id could not both be the node that the single
    // state shows.
    const auto expectShared = [&] {
        const NodeList& shown = model->board().nodes;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const NodeState* state = model->state(shown.at(i).id);
            ASSERT_NE(state, nullptr);
            EXPECT_EQ(&state->node(), &shown.at(i)) << i;
        }
    };
    expectShared();
    using C = BoardCommand;
    // Taken by value before the edit, because the original frame is needed again after the undo.
    // Index 140 is node 141, well inside the list.
    const BoardNode moved = model->board().nodes.at(140);
    // act returns an error or nothing, so a false result means that the command went through.
    ASSERT_FALSE(model->act({C::update(moved.id, std::nullopt, moved.frame.offsetBy(8, 0))}, QStringLiteral("動かす")));
    EXPECT_EQ(model->state(moved.id)->node().frame, moved.frame.offsetBy(8, 0));
    expectShared();
    // Node 20 stands at index 19, so deleting it moves the 280 nodes after it one place forward.
    // States of nodes that were not edited must then point to new addresses.
    ASSERT_FALSE(model->act({C::delete_({uid(20)})}, QStringLiteral("消す")));
    EXPECT_EQ(model->state(uid(20)), nullptr);
    expectShared();
    // The undos run newest first: the first brings node 20 back and shifts the rest again, the
    // second returns node 141 to its old frame.
    model->undo();
    model->undo();
    EXPECT_EQ(model->state(moved.id)->node().frame, moved.frame);
    ASSERT_NE(model->state(uid(20)), nullptr);
    expectShared();
    expectAsRebuilt(*model);
}

// Pruning is run three times: with everything still there, after the ask and the edge have
// changed, and with an open id that was not on the board to begin with. The first run matters as
// much as the others, since pruning must not close what still holds.
TEST(BoardModelStatesTests, PruningClosesWhatIsGone)
{
    // A question counts as an open comment only while its display property says so; the node
    // itself stays on the board throughout this test.
    const BoardNode ask = withProp(makeNode(uid(1), NodeKind::question), QStringLiteral("display"), JSONValue(QStringLiteral("comment")));
    Board board = makeBoard({ask, makeNode(uid(2)), makeNode(uid(3))});
    board.edges = {makeEdge(uid(10), uid(2), uid(3)), makeEdge(uid(11), uid(3), uid(2))};
    const auto model = openModel(board);
    model->setOpenAskID(uid(1));
    model->selectEdge(uid(10));

    model->pruneSelection();
    EXPECT_EQ(model->openAskID(), uid(1));
    EXPECT_EQ(model->selectedEdgeID(), uid(10));

    board.nodes[0].props.insert(QStringLiteral("display"), JSONValue(QStringLiteral("inline")));
    // Edge 11 remains between the same two nodes, so the selection has to be judged by the edge's
    // id and not by its ends.
    board.edges.removeFirst();
    // Only the ask's node is named as touched. The removed edge is not announced, and its
    // selection must go all the same.
    replaceBoard(*model, board, idSet({1}));
    model->pruneSelection();
    EXPECT_EQ(model->openAskID(), std::nullopt) << "an ask no longer shown as a comment closes";
    EXPECT_EQ(model->selectedEdgeID(), std::nullopt);

    model->setOpenAskID(uid(9));
    model->pruneSelection();
    EXPECT_EQ(model->openAskID(), std::nullopt) << "an ask without a state closes";
}

TEST(BoardModelStatesTests, OrderAndPaperAlwaysEqualAFreshBuild)
{
    // Random edits of every kind that matters to order and paper, synced with the ids they
    // touch; parents may loop and ids may repeat.
    std::mt19937 random(20240518);
    // Gives 0 to n - 1. The argument must be above zero, as the modulo would otherwise divide by
    // zero; that is why the callers guard an empty board.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    QList<BoardNode> nodes;
    for (unsigned n = 1; n <= 24; ++n) {
        BoardNode node = makeNode(uid(n), n % 3 == 0 ? NodeKind::frame : NodeKind::note);
        // Parents are chosen among lower numbers, for node 6 one of 1 to 5, so the board starts
        // without loops. Loops come in only through the re-parenting step.
        if (n > 4 && n % 2 == 0)
            node.parent = uid(unsigned(1 + pick(int(n) - 1)));
        nodes.append(node);
    }
    // Index 2 is node 3 and index 5 is node 6, both frames because their numbers divide by three.
    nodes[2].props.insert(QStringLiteral("deck"), JSONValue(true));
    nodes[5].props.insert(QStringLiteral("slide"), JSONValue(QStringLiteral("16:9")));
    const auto model = openModel(makeBoard(nodes));
    unsigned nextID = 100;

    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        Board board = model->board();
        // Answers such as the kind index are kept for a board's version, so an edited copy that
        // went in under the old number could be met with answers about the board before it.
        ++board.version;
        IdSet touched;
        const qsizetype count = board.nodes.size();
        const qsizetype at = count ? pick(int(count)) : 0;
        // With an empty board pick(1) can only give 0, so the run creates a node. That branch is
        // the one that does not need an existing node: it tests count before it reads a parent.
        switch (pick(count ? 10 : 1)) {
        case 0: { // create, maybe inside another node
            BoardNode node = makeNode(uid(nextID++), pick(2) ? NodeKind::frame : NodeKind::note);
            if (count && pick(2))
                node.parent = board.nodes.at(at).id;
            // count + 1 possible places, so the node may land at either end or in the middle. A
            // child can therefore stand before its parent in the list.
            board.nodes.insert(pick(int(count) + 1), node);
            touched.insert(node.id);
            break;
        }
        case 1: // delete
            // The id is read before the removal, since afterwards the same index holds the next
            // node or lies past the end. Children of the deleted node keep naming it as parent,
            // which the order and paper must cope with.
            touched.insert(board.nodes.at(at).id);
            board.nodes.removeAt(at);
            break;
        case 2: // re-parent, loops allowed
            // Two times in three the node gets a parent picked from the whole board, which may be
            // itself or one of its own descendants. Otherwise it becomes a root.
            board.nodes[at].parent = pick(3) ? std::optional(board.nodes.at(pick(int(count))).id) : std::nullopt;
            touched.insert(board.nodes.at(at).id);
            break;
        case 3: // bring to front
            touched.insert(board.nodes.at(at).id);
            // The end of the list is the front, so taking the node out and appending it raises it.
            // Its id had to be noted first, because the index no longer means this node.
            board.nodes.append(board.nodes.takeAt(at));
            break;
        case 4: // kind
            // A frame becomes a text and any other kind becomes a frame, so nodes with children
            // change between being a frame and not being one.
            board.nodes[at].kind = board.nodes.at(at).kind == NodeKind::frame ? NodeKind::text : NodeKind::frame;
            touched.insert(board.nodes.at(at).id);
            break;
        case 5: { // slides and decks come and go
            JSONObject& props = board.nodes[at].props;
            // The last of the four choices clears all properties, so slide, deck and theme can
            // also vanish together in one sync.
            const int what = pick(4);
            if (what == 0)
                props.insert(QStringLiteral("slide"), JSONValue(QStringLiteral("4:3")));
            else if (what == 1)
                props.insert(QStringLiteral("deck"), JSONValue(true));
            else if (what == 2)
                props.insert(QStringLiteral("theme"), JSONValue(QStringLiteral("dark")));
            else
                props = {};
            touched.insert(board.nodes.at(at).id);
            break;
        }
        case 6: { // a repeated id
            BoardNode copy = board.nodes.at(at);
            // The shifted frame makes the two copies differ, so it would show which one a state
            // holds. The copy may be inserted before the original and so become the first of the
            // two.
            copy.frame = copy.frame.offsetBy(5, 5);
            board.nodes.insert(pick(int(count) + 1), copy);
            touched.insert(copy.id);
            break;
        }
        // Reached for 7, 8 and 9, so three steps in ten change only geometry.
        default: // move or resize: neither order nor paper changes
            board.nodes[at].frame = board.nodes.at(at).frame.offsetBy(pick(40), pick(40));
            touched.insert(board.nodes.at(at).id);
            break;
        }
        replaceBoard(*model, board, touched);
        expectAsRebuilt(*model);
        // Stops at the first wrong step, which SCOPED_TRACE names; later steps would build on the
        // same wrong state and only repeat the failure.
        if (HasFailure())
            return;
    }
}

TEST(BoardModelStatesTests, BatchedParentChangesKeepOrderAndPaperExact)
{
    // Several nodes change parents in one sync, with ids unique so the order and paper may be
    // kept: notes that hold frames, frames in slides, notes moved in and out of slides.
    std::mt19937 random(20261218);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    QList<BoardNode> nodes;
    for (unsigned n = 1; n <= 30; ++n) {
        // Even numbers are frames and odd ones notes. Notes can be parents too, since the parent
        // is picked without regard to its kind.
        BoardNode node = makeNode(uid(n), n % 2 == 0 ? NodeKind::frame : NodeKind::note);
        if (n > 3 && pick(3))
            node.parent = uid(unsigned(1 + pick(int(n) - 1)));
        nodes.append(node);
    }
    nodes[1].props.insert(QStringLiteral("deck"), JSONValue(true));
    nodes[3].props.insert(QStringLiteral("slide"), JSONValue(QStringLiteral("16:9")));
    nodes[9].props.insert(QStringLiteral("slide"), JSONValue(QStringLiteral("4:3")));
    // Replaces whatever parent the loop picked for node 10, so that at least one slide starts out
    // inside the deck, which is node 2.
    nodes[9].parent = uid(2);
    const auto model = openModel(makeBoard(nodes));

    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        Board board = model->board();
        ++board.version;
        IdSet touched;
        // This test adds and removes nothing, so the count stays at 30 and the picked indexes stay
        // valid throughout the step.
        const int count = int(board.nodes.size());
        // One to four moves. The same node may be picked twice; then its last parent stands and
        // the set names it once.
        for (int moves = 1 + pick(4); moves > 0; --moves) {
            BoardNode& node = board.nodes[pick(count)];
            // Three times in four another parent, possibly the node itself or one of its
            // descendants, so a single sync can close a loop out of several changes.
            node.parent = pick(4) ? std::optional(board.nodes.at(pick(count)).id) : std::nullopt;
            node.frame = node.frame.offsetBy(pick(9), pick(9));
            touched.insert(node.id);
        }
        if (pick(8) == 0) { // now and then a slide comes or goes
            BoardNode& node = board.nodes[pick(count)];
            // Taking the slide off clears all the node's properties, so a deck that had been made
            // a slide as well stops being a deck in the same edit.
            if (node.props.contains(u"slide"))
                node.props = {};
            else
                node.props.insert(QStringLiteral("slide"), JSONValue(QStringLiteral("16:9")));
            touched.insert(node.id);
        }
        replaceBoard(*model, board, touched);
        expectAsRebuilt(*model);
        if (HasFailure())
            return;
    }
}

TEST(BoardModelStatesTests, AppendedNodesKeepOrderAndPaperExact)
{
    // Pastes and placements append nodes (frames holding notes, slides, loose notes), often
    // with a few other nodes moved or re-parented in the same sync.
    std::mt19937 random(20261218);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    QList<BoardNode> nodes;
    for (unsigned n = 1; n <= 20; ++n)
        nodes.append(makeNode(uid(n), n % 3 == 0 ? NodeKind::frame : NodeKind::note));
    nodes[2].props.insert(QStringLiteral("deck"), JSONValue(true));
    const auto model = openModel(makeBoard(nodes));
    unsigned nextID = 100;

    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        Board board = model->board();
        ++board.version;
        IdSet touched;
        // Counted before the appends, so the picks further down reach only nodes that were already
        // there, while new ones are chosen through the current size.
        const int count = int(board.nodes.size());
        for (int added = 1 + pick(5); added > 0; --added) {
            BoardNode node = makeNode(uid(nextID++), pick(3) == 0 ? NodeKind::frame : NodeKind::note);
            // The size is read again here, so a node appended earlier in this same step can
            // already be the parent of the next one.
            if (pick(2))
                node.parent = board.nodes.at(pick(int(board.nodes.size()))).id;
            if (pick(6) == 0)
                node.props.insert(QStringLiteral("slide"), JSONValue(QStringLiteral("16:9")));
            board.nodes.append(node);
            touched.insert(node.id);
        }
        if (pick(3) == 0) {
            BoardNode& node = board.nodes[pick(count)];
            node.parent = pick(2) ? std::optional(board.nodes.at(pick(count)).id) : std::nullopt;
            touched.insert(node.id);
        }
        if (pick(10) == 0) { // a removal among the appends
            // The index lies below the old count, so it is still valid after the appends. A step
            // adds at least one node and removes at most one, so the board does not shrink below
            // its first 20 nodes and pick never gets zero.
            const int at = pick(count);
            touched.insert(board.nodes.at(at).id);
            board.nodes.removeAt(at);
        }
        replaceBoard(*model, board, touched);
        expectAsRebuilt(*model);
        if (HasFailure())
            return;
    }
}

TEST(BoardModelStatesTests, AppendedNodesThatOthersNameAsParentKeepOrderAndPaperExact)
{
    // Nodes already name parents that do not exist yet (frames deep in a chain, slides under
    // a missing deck); appends bring those ids, as frames, decks, slides or notes, alone or
    // with unnamed ones, and sometimes every touched node in place is edited in the same sync.
    std::mt19937 random(20261219);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // The pool has 40 ids, 1000 to 1039. It is small on purpose of the picks below: many nodes
    // name the same few parents, and a good share of those ids do arrive within 300 steps.
    const unsigned named = 1000; // ids from here on are named before they exist
    QList<BoardNode> nodes;
    for (unsigned n = 1; n <= 24; ++n) {
        BoardNode node = makeNode(uid(n), n % 3 == 0 || n % 4 == 0 ? NodeKind::frame : NodeKind::note);
        // Half of the nodes get a parent: two thirds of these name an id from the pool, which does
        // not exist yet, the others a number from 1 to 24, which may be their own.
        if (pick(2))
            node.parent = uid(pick(3) ? named + unsigned(pick(40)) : unsigned(1 + pick(24)));
        if (n % 4 == 0)
            node.props.insert(QStringLiteral("slide"), JSONValue(QStringLiteral("16:9")));
        nodes.append(node);
    }
    const auto model = openModel(makeBoard(nodes));
    unsigned unnamed = 100;

    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        Board board = model->board();
        ++board.version;
        IdSet touched;
        const int count = int(board.nodes.size());
        for (int added = 1 + pick(4); added > 0; --added) {
            const QUuid id = pick(2) ? uid(named + unsigned(pick(40))) : uid(unnamed++);
            // Ids stay unique in this test. The model does not yet know what this step has
            // appended, so the touched set has to be asked as well. When all tries are skipped the
            // step may append nothing.
            if (model->state(id) || touched.contains(id))
                continue;
            // 0 is a plain frame, 1 a dark deck, 2 a slide and 3 a note, so a parent that arrives
            // late may change the paper below it or leave it as it was.
            const int kind = pick(4);
            BoardNode node = makeNode(id, kind == 3 ? NodeKind::note : NodeKind::frame);
            if (kind == 1) {
                node.props.insert(QStringLiteral("deck"), JSONValue(true));
                // A slide outside a deck has light paper. With a dark deck arriving above it, a
                // slide that was not worked out again would show the wrong style.
                node.props.insert(QStringLiteral("theme"), JSONValue(QStringLiteral("dark")));
            }
            if (kind == 2)
                node.props.insert(QStringLiteral("slide"), JSONValue(QStringLiteral("4:3")));
            // The new node's own parent may also be a pool id that is still missing, so chains can
            // fill in from the bottom upwards.
            if (pick(3))
                node.parent = pick(2) ? board.nodes.at(pick(int(board.nodes.size()))).id : uid(named + unsigned(pick(40)));
            board.nodes.append(node);
            touched.insert(node.id);
        }
        // The sync then mixes appended ids with one that was there before and only moved, so the
        // touched nodes are not all at the end of the list.
        if (pick(3) == 0) { // an edit in place among the appends
            BoardNode& node = board.nodes[pick(count)];
            node.frame = node.frame.offsetBy(3, 4);
            touched.insert(node.id);
        }
        replaceBoard(*model, board, touched);
        expectAsRebuilt(*model);
        if (HasFailure())
            return;
    }
}

TEST(BoardModelStatesTests, KindIndexIsKeptForOneBoardVersion)
{
    const auto model = openModel(makeBoard({makeFrame(uid(1)), makeNode(uid(2), NodeKind::database)}));
    EXPECT_EQ(model->frameIDs(), QList<QUuid>{uid(1)});
    EXPECT_TRUE(model->isBackdrop(uid(1)));

    // Same id, version and count: the kept index answers, even though a kind changed.
    Board board = model->board();
    board.nodes[1].kind = NodeKind::frame;
    model->setBoard(board);
    EXPECT_EQ(model->frameIDs(), QList<QUuid>{uid(1)});

    // The copy still has the changed kind. With a higher version the index is made again: nodes 1
    // and 2 are frames, and no database is left.
    ++board.version;
    replaceBoard(*model, board, idSet({2}));
    EXPECT_EQ(model->frameIDs().size(), 2);
    EXPECT_TRUE(model->kindIndex().databases.isEmpty());
}

// The index a batch keeps is the one a fresh build makes of the board after it, through
// edits of plain nodes (which keep it) and of the kinds it lists (which build it anew), and
// their undos.
TEST(BoardModelStatesTests, KindIndexFollowsEditsAsAFreshOne)
{
    const auto model = openModel(makeBoard({
        makeFrame(uid(1), std::nullopt, Rect(0, 0, 800, 600)),
        withProp(makeFrame(uid(2), std::nullopt, Rect(1000, 0, 800, 600)), QStringLiteral("mode"),
                 JSONValue(QStringLiteral("swimlane"))),
        note(3, QStringLiteral("一"), uid(1)),
        note(4, QStringLiteral("二")),
        note(5, QStringLiteral("三")),
        makeNode(uid(6), NodeKind::question, std::nullopt, Rect(0, 900, 200, 120)),
        makeNode(uid(8), NodeKind::action, std::nullopt, Rect(800, 900, 200, 120)),
    }));
    BoardNode added = note(20, QStringLiteral("足した"));
    added.frame = Rect(3000, 0, 120, 80);
    BoardNode question = makeNode(uid(21), NodeKind::question, std::nullopt, Rect(3000, 400, 200, 120));
    BoardNode frame = makeFrame(uid(22), std::nullopt, Rect(4000, 0, 400, 300));
    // The edge joins notes 4 and 5, so the later deletion of note 5 has to take it along and the
    // undo has to bring both back.
    BoardEdge edge;
    edge.id = uid(30);
    edge.from = uid(4);
    edge.to = uid(5);
    struct Step {
        const char* name;
        QList<BoardCommand> commands; // none: an undo
    };
    // The order matters, since an undo reverts the newest edit still standing. The last two undos
    // are an example: the first restores note 20, the second goes back past the undone deletions
    // and takes the layout off frame 22.
    const Step steps[] = {
        {"a note moved", {BoardCommand::update(uid(4), std::nullopt, Rect(100, 700, 120, 80))}},
        {"a note in a frame moved", {BoardCommand::update(uid(3), std::nullopt, Rect(40, 40, 120, 80))}},
        {"a note added", {BoardCommand::create(added)}},
        {"an edge added", {BoardCommand::connect(edge)}},
        {"a note brought to the front", {BoardCommand::bringToFront(uid(4))}},
        {"an undo", {}},
        {"a question added", {BoardCommand::create(question)}},
        {"a question answered", {BoardCommand::update(uid(6), JSONObject{{QStringLiteral("answer"), JSONValue(QStringLiteral("はい"))}})}},
        {"an undo", {}},
        {"a frame added", {BoardCommand::create(frame)}},
        {"the frame given a mode", {BoardCommand::update(uid(22), JSONObject{{QStringLiteral("layout"), JSONValue(QStringLiteral("timeline"))}})}},
        {"a note with its edge deleted", {BoardCommand::delete_({uid(5)})}},
        {"an undo", {}},
        {"a frame deleted", {BoardCommand::delete_({uid(1)})}},
        {"an undo", {}},
        {"an action deleted", {BoardCommand::delete_({uid(8)})}},
        {"an undo", {}},
        {"a note deleted", {BoardCommand::delete_({uid(20)})}},
        {"an undo", {}},
        {"an undo", {}},
    };
    (void)model->kindIndex();
    // The index has been asked for once before this loop, so the first edit already meets a kept
    // one. Without that it would be built after the edit and the step would compare two fresh
    // builds.
    for (const Step& step : steps) {
        const qint64 version = model->board().version;
        if (step.commands.isEmpty())
            model->undo();
        else
            EXPECT_EQ(model->act(step.commands, QStringLiteral("Edit"), false), std::nullopt) << step.name;
        // An undo raises the version as well. If it went back to an earlier number, an answer kept
        // for that number could be taken for the present board.
        EXPECT_GT(model->board().version, version) << step.name;
        EXPECT_EQ(model->kindIndex(), KindIndex::build(model->board(), model->orderedIDs())) << step.name;
        // The comments tray's count, as it was counted over the board.
        qsizetype waiting = 0;
        for (const BoardNode& node : model->board().nodes)
            waiting += node.kind == NodeKind::question && Asks::status(node.props) == Asks::Status::waiting ? 1 : 0;
        // The count and the list are both held against the same number taken from the nodes, so
        // neither can drift from the board or from the other.
        EXPECT_EQ(waitingQuestionCount(*model), waiting) << step.name;
        EXPECT_EQ(waitingQuestions(*model).size(), waiting) << step.name;
        if (HasFailure())
            return;
    }
}

TEST(BoardModelStatesTests, AFramePlacedInTheSessionJoinsTheFrames)
{
    // What the frame layers ask for once the board changed, and again once the drawing
    // order followed it: the new frame is among the frames either way.
    const auto model = openModel(makeBoard({makeFrame(uid(1)), note(2, QStringLiteral("付箋"))}));
    QList<QList<QUuid>> seen;
    // The question is asked from inside the signals, while the model is still in the middle of its
    // update, so the answer must already fit the new board at that point.
    const auto look = [&] { seen.append(model->frameIDs()); };
    QObject::connect(model.get(), &BoardModel::boardChanged, model.get(), look);
    QObject::connect(model.get(), &BoardModel::orderedIDsChanged, model.get(), look);
    const std::optional<QUuid> frame =
        addNode(*model, NodeKind::frame, JSONObject(), Rect(400, 400, 320, 200), false);
    ASSERT_TRUE(frame);
    // last() needs a list that is not empty, so a run without any signal has to stop here.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), QList<QUuid>({uid(1), *frame}));
    EXPECT_EQ(model->frameIDs(), QList<QUuid>({uid(1), *frame}));
    EXPECT_EQ(model->frameIDs(), openModel(model->board())->frameIDs());
}

TEST(BoardModelStatesTests, LiveNodesAndTheStaticLayer)
{
    const BoardNode text = makeNode(uid(1), NodeKind::text, {}, {0, 0, 100, 80});
    const BoardNode frame = makeFrame(uid(2), {}, {5000, 5000, 400, 300});
    const BoardNode database = makeNode(uid(3), NodeKind::database, {}, {0, 200, 300, 200});
    const BoardNode question = makeNode(uid(4), NodeKind::question, {}, {0, 500, 300, 80});
    const BoardNode action = makeNode(uid(5), NodeKind::action, {}, {0, 700, 300, 80});
    const auto model = openModel(makeBoard({text, frame, database, question, action}));
    CanvasInteraction& interaction = *model->interaction();
    // Spans x from -100 to 300 and y from -100 to 900. It holds everything but the frame at 5000,
    // so that frame can enter the answer only for a reason other than its place.
    const Rect all(-100, -100, 400, 1000);

    // The database is live without being asked to be, so it is missing from the layer below
    // although it lies inside the area.
    EXPECT_EQ(model->liveIDs(), idSet({3}));
    EXPECT_EQ(model->layerIDs(all), QList<QUuid>({uid(1), uid(4), uid(5)}));
    EXPECT_FALSE(model->hasLiveInput());

    model->state(uid(4))->setIsLive(true);
    // The flag is set on the action too, yet it stays in the layer and out of the live set: the
    // kind decides as well as the flag.
    model->state(uid(5))->setIsLive(true); // actions are never asks
    EXPECT_TRUE(model->hasLiveInput());
    EXPECT_EQ(model->liveIDs(), idSet({3, 4}));
    EXPECT_EQ(model->layerIDs(all), QList<QUuid>({uid(1), uid(5)}));

    interaction.setEditingID(uid(1));
    EXPECT_EQ(model->liveIDs(), idSet({1, 3, 4}));
    EXPECT_EQ(model->layerIDs(all), QList<QUuid>{uid(5)});
    // Moving the editor to the frame also puts the text back into the layer, as only one node is
    // edited at a time.
    interaction.setEditingID(uid(2));
    EXPECT_EQ(model->liveIDs(), idSet({3, 4})) << "an edited frame stays in the layer";
    EXPECT_EQ(model->layerIDs(all), QList<QUuid>({uid(2), uid(1), uid(5)})) << "wherever the frame lies";
    interaction.setEditingID(uid(77));
    EXPECT_TRUE(model->liveIDs().contains(uid(77))) << "an edited id without a state counts as live";

    // Kept between questions, the set follows the states' liveness.
    interaction.setEditingID(std::nullopt);
    EXPECT_EQ(model->liveIDs(), idSet({3, 4}));
    // Only the state's flag changes here, neither the board nor its version, so a kept set has to
    // notice this change by itself.
    model->state(uid(4))->setIsLive(false);
    EXPECT_EQ(model->liveIDs(), idSet({3}));
    model->state(uid(4))->setIsLive(true);
    EXPECT_EQ(model->liveIDs(), idSet({3, 4}));
}

// The static layer's frames kept through edits (patched where an edit kept the drawing order)
// answer as a fresh model of the board after each, for areas the edits move nodes into and
// out of.
TEST(BoardModelStatesTests, StaticLayerFollowsEditsAsAFreshOne)
{
    const auto model = openModel(makeBoard({
        makeFrame(uid(1), std::nullopt, Rect(0, 0, 800, 600)),
        note(3, QStringLiteral("一"), uid(1)),
        note(4, QStringLiteral("二")),
        note(5, QStringLiteral("三")),
        makeNode(uid(6), NodeKind::question, std::nullopt, Rect(0, 900, 200, 120)),
    }));
    BoardNode added = note(20, QStringLiteral("足した"));
    added.frame = Rect(3000, 0, 120, 80);
    struct Step {
        const char* name;
        QList<BoardCommand> commands; // none: an undo
    };
    // As above, undos revert the newest edit still standing: the last two bring note 5 back and
    // then return note 3 to its old place in the order. The step with two notes checks a single
    // edit that moves more than one node.
    const Step steps[] = {
        {"a note moved into the small area", {BoardCommand::update(uid(4), std::nullopt, Rect(2000, 2000, 120, 80))}},
        {"a note resized out of it", {BoardCommand::update(uid(4), std::nullopt, Rect(2200, 2000, 40, 30))}},
        {"two notes moved together", {BoardCommand::update(uid(4), std::nullopt, Rect(10, 10, 120, 80)),
                                      BoardCommand::update(uid(5), std::nullopt, Rect(2050, 2050, 120, 80))}},
        {"the frame moved", {BoardCommand::update(uid(1), std::nullopt, Rect(1900, 1900, 800, 600))}},
        {"an undo", {}},
        {"a note added", {BoardCommand::create(added)}},
        {"the added note moved", {BoardCommand::update(uid(20), std::nullopt, Rect(2100, 2100, 120, 80))}},
        {"a note brought to the front", {BoardCommand::bringToFront(uid(3))}},
        {"a note deleted", {BoardCommand::delete_({uid(5)})}},
        {"an undo", {}},
        {"an undo", {}},
    };
    // A small area that nodes enter, a large one that covers all the places used in the steps, and
    // one at the question, which no step moves.
    const Rect areas[] = {{1950, 1950, 300, 300}, {-100, -100, 5000, 5000}, {0, 850, 100, 100}};
    const auto same = [&](const char* name) {
        const auto fresh = openModel(model->board());
        for (const Rect& area : areas)
            EXPECT_EQ(model->layerIDs(area), fresh->layerIDs(area)) << name << " " << area.origin.x;
    };
    // Asked once before the first edit, so that edit already meets answers the model could have
    // kept.
    same("as opened");
    for (const Step& step : steps) {
        if (step.commands.isEmpty())
            model->undo();
        else
            EXPECT_EQ(model->act(step.commands, QStringLiteral("Edit"), false), std::nullopt) << step.name;
        same(step.name);
        if (HasFailure())
            return;
    }
    // A state showing a drag offset outside an edit is read again, not patched.
    model->state(uid(6))->setDragOffset({2000, 1100});
    // The question is drawn from (0, 900) shifted by (2000, 1100), so at (2000, 2000), inside the
    // first area of 1950 to 2250. Its node still has the old frame; only the state knows the
    // offset.
    EXPECT_TRUE(model->layerIDs(areas[0]).contains(uid(6)));
}

TEST(BoardModelStatesTests, StaticLayerMarginAndCache)
{
    const auto model = openModel(makeBoard({makeNode(uid(1), NodeKind::note, {}, {0, 0, 100, 80})}));
    CanvasInteraction& interaction = *model->interaction();
    struct Case {
        Rect area;
        bool listed;
    };
    // The note ends at x = 100 and y = 80. Listed at 20 points and left out at 30, so the margin
    // lies somewhere between; the exact limit is not pinned down here.
    const Case cases[] = {
        {{120, 0, 50, 50}, true},   // 20 points beyond the right edge
        {{130, 0, 50, 50}, false},  // 30 points beyond
        {{0, -40, 50, 30}, true},   // 10 above, within the margin
        {{-80, -80, 50, 50}, false}, // off a corner
    };
    for (const Case& c : cases)
        EXPECT_EQ(model->layerIDs(c.area).size(), c.listed ? 1 : 0) << c.area.origin.x << " " << c.area.origin.y;

    // A drag offset changes what is drawn but not the key: while idle the kept answer stands.
    const Rect area(130, 0, 50, 50);
    EXPECT_TRUE(model->layerIDs(area).isEmpty());
    model->state(uid(1))->setDragOffset({20, 0});
    // With the offset the note is drawn from 20 to 120, only 10 points from the area, so a fresh
    // look would list it. The empty answer shows that the earlier one was used.
    EXPECT_TRUE(model->layerIDs(area).isEmpty());
    EXPECT_EQ(model->layerIDs({130, 0, 51, 50}).size(), 1) << "a rectangle one point wider is asked afresh";

    // During a gesture every call computes; the first call after it ends does too.
    model->state(uid(1))->setDragOffset({0, 0});
    interaction.setPhase({CanvasInteraction::Phase::Translating{}});
    EXPECT_TRUE(model->layerIDs(area).isEmpty());
    model->state(uid(1))->setDragOffset({20, 0});
    // The same rectangle as before now gives another answer, because a drag moves nodes between
    // calls and a kept answer would lag behind it.
    EXPECT_EQ(model->layerIDs(area).size(), 1);
    interaction.setPhase({});
    model->state(uid(1))->setDragOffset({0, 0});
    // Had the answer from the gesture been kept, the note would still be listed here although its
    // offset is back to zero.
    EXPECT_TRUE(model->layerIDs(area).isEmpty());

    // A pan or a marquee moves no node: the kept answer stands as while idle, and another area
    // reads what the states show now.
    for (const CanvasInteraction::Phase& phase :
         {CanvasInteraction::Phase{CanvasInteraction::Phase::Panning{}}, CanvasInteraction::Phase{CanvasInteraction::Phase::Brushing{}}}) {
        interaction.setPhase(phase);
        EXPECT_TRUE(model->layerIDs(area).isEmpty());
        model->state(uid(1))->setDragOffset({20, 0});
        EXPECT_TRUE(model->layerIDs(area).isEmpty());
        // A width of 52 has not been asked for before in this form, so the states are read and the
        // offset note is found, while the area of 50 still gives its kept answer.
        EXPECT_EQ(model->layerIDs({130, 0, 52, 50}).size(), 1);
        model->state(uid(1))->setDragOffset({0, 0});
        // Again a width of its own. Asking with 52 could return the answer just given, which has
        // the note in it.
        EXPECT_TRUE(model->layerIDs({130, 0, 53, 50}).isEmpty());
        interaction.setPhase({});
        EXPECT_TRUE(model->layerIDs(area).isEmpty());
    }

    // A new board version is a new key.
    model->state(uid(1))->setDragOffset({20, 0});
    Board board = model->board();
    ++board.version;
    model->setBoard(board);
    // The board's nodes are the same and only the version rose, yet the offset is now seen: the
    // state kept it across setBoard.
    EXPECT_EQ(model->layerIDs(area).size(), 1);
}

TEST(BoardModelStatesTests, PaperFollowsSlidesAndDecks)
{
    // The deck's style is passed down to the slides in it and everything on them, but the deck
    // itself has no paper.
    BoardNode deck = withProp(makeFrame(uid(1), {}, {0, 0, 2000, 1200}), QStringLiteral("deck"), JSONValue(true));
    deck.props.insert(QStringLiteral("theme"), JSONValue(QStringLiteral("dark")));
    deck.props.insert(QStringLiteral("accent"), JSONValue(QStringLiteral("green")));
    const BoardNode inDeck = withProp(makeFrame(uid(2), uid(1), {0, 0, 960, 540}), QStringLiteral("slide"), JSONValue(QStringLiteral("16:9")));
    const BoardNode loose = withProp(makeFrame(uid(3), {}, {0, 2000, 960, 540}), QStringLiteral("slide"), JSONValue(QStringLiteral("16:9")));
    const BoardNode group = makeFrame(uid(4), uid(2));
    // The note sits in a group on the slide, so its paper has to be found by going up more than
    // one parent: 5, 4, then slide 2 in deck 1.
    const BoardNode deep = makeNode(uid(5), NodeKind::note, uid(4));
    const BoardNode onLoose = makeNode(uid(6), NodeKind::note, uid(3));
    const BoardNode outside = makeNode(uid(7));
    const auto model = openModel(makeBoard({deck, inDeck, loose, group, deep, onLoose, outside}));

    const DeckStyle darkGreen{DeckTheme::dark, DeckAccent::green};
    // The style of a slide that is in no deck.
    const DeckStyle plain{DeckTheme::light, DeckAccent::indigo};
    const struct {
        unsigned id;
        std::optional<DeckStyle> paper;
    } expected[] = {{1, std::nullopt}, {2, darkGreen}, {3, plain}, {4, darkGreen}, {5, darkGreen}, {6, plain}, {7, std::nullopt}};
    for (const auto& e : expected)
        EXPECT_EQ(model->state(uid(e.id))->paper(), e.paper) << e.id;

    Board board = model->board();
    board.nodes[5].parent = std::nullopt; // off the loose slide
    board.nodes[0].props.insert(QStringLiteral("accent"), JSONValue(QStringLiteral("red")));
    // Only the deck and the note that left are named. The deep note, three levels below the deck,
    // is not, and its paper must still turn red with the deck.
    replaceBoard(*model, board, idSet({1, 6}));
    EXPECT_EQ(model->state(uid(6))->paper(), std::nullopt);
    EXPECT_EQ(model->state(uid(5))->paper(), (DeckStyle{DeckTheme::dark, DeckAccent::red}));
}

TEST(BoardModelStatesTests, MeasuredSlotsPlaceTheSlideChildrenWithoutAnActivity)
{
    const QString html = QStringLiteral("<section><wexly-frame ref=a></section><!-- states test -->");
    // The sizes measured are put in by hand, for this exact html at 960 by 540, so no page has to
    // be laid out. The cache is reached by a static call and belongs to no model.
    SlideSlotCache::set({{QStringLiteral("a"), Rect(100, 50, 300, 100)}}, html, 960, 540);
    const JSONObject slide{{QStringLiteral("slide"), JSONValue(QStringLiteral("16:9"))}, {QStringLiteral("html"), JSONValue(html)}};
    BoardNode slotted = makeFrame(uid(1), {}, {0, 0, 960, 540});
    slotted.props = slide;
    BoardNode bare = makeFrame(uid(3), {}, {0, 1000, 960, 540});
    bare.props = slide;
    // The slot property ties this note to the frame with ref a in its slide's html. The note on
    // the other slide has none, although that slide carries the same html.
    const BoardNode child = withProp(makeNode(uid(2), NodeKind::note, uid(1), {0, 0, 100, 80}), QStringLiteral("slot"), JSONValue(QStringLiteral("a")));
    const BoardNode plain = makeNode(uid(4), NodeKind::note, uid(3), {0, 1000, 100, 80});
    const auto model = openModel(makeBoard({slotted, child, bare, plain}));
    QList<qint64> reported;
    // Records the version in each report, so the test sees both how often a change is reported and
    // under which number.
    model->setOnChange([&](const Board& board) { reported.append(board.version); });
    const Board before = model->board();

    // The last of the three differs from the slide's html by a single space at its end, so the
    // text has to match exactly for a refresh to act.
    for (const QString& other : {QString(), QStringLiteral("<p>x</p>"), html + QLatin1Char(' ')})
        model->refreshSlideSlots(other);
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_EQ(model->board(), before);

    model->refreshSlideSlots(html);
    // Exactly one report, still with the old version: placing the children by measurement does not
    // raise it.
    EXPECT_EQ(reported, QList<qint64>{before.version});
    const Rect placed = model->board().node(uid(2))->frame;
    EXPECT_NE(placed, child.frame);
    // The slide starts at the origin, so slot and board coordinates agree: the centre must lie
    // within x 100 to 400 and y 50 to 150. How the note is fitted inside the slot is left open.
    EXPECT_TRUE(Rect(100, 50, 300, 100).contains(placed.center()));
    // The state must show the new frame too, although the version did not change.
    EXPECT_EQ(model->state(uid(2))->node().frame, placed);
    EXPECT_EQ(model->board().node(uid(4))->frame, plain.frame);
    EXPECT_TRUE(model->activities().isEmpty());
}

} // namespace board_model_states_tests
