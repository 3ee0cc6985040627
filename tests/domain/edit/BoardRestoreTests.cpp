// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/edit/EditTestSupport.h"

#include "domain/board/BoardChecks.h"
#include "domain/core/IdHash.h"
#include "domain/database/DatabaseEdit.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_restore_tests {

using namespace wexly;

namespace {

using namespace edit_test;
using C = BoardCommand;

// Nodes, edges and databases compared by id: restoring puts re-created items at the end.
void expectSameContent(const Board& a, const Board& b)
{
    EXPECT_EQ(byID(a.nodes), byID(b.nodes));
    EXPECT_EQ(byID(a.edges), byID(b.edges));
    EXPECT_EQ(byID(a.databases), byID(b.databases));
}

TEST(EditRestore, UndoAndRedoWriteTheStoredSidesBack)
{
    Board b = board({node(1), node(2), node(3)}, {edge(10, 1, 2)});
    const Board original = b;

    const auto deletion = b.apply({C::delete_({id(1)})}, person);
    ASSERT_TRUE(deletion);
    b.restore(deletion->nodesBefore, deletion->edgesBefore, deletion->databasesBefore);
    EXPECT_EQ(nodeIDs(b), (QList<QUuid>{id(2), id(3), id(1)}));
    EXPECT_EQ(b.edges, original.edges);
    EXPECT_EQ(b.version, original.version + 2);

    const auto creation = b.apply({C::create(node(4))}, person);
    ASSERT_TRUE(creation);
    b.restore(creation->nodesBefore, creation->edgesBefore, creation->databasesBefore);
    EXPECT_FALSE(b.node(id(4)));
    b.restore(creation->nodesAfter, creation->edgesAfter, creation->databasesAfter);
    EXPECT_EQ(b.nodes.last(), *creation->nodesAfter.value(id(4)));

    const QList<QUuid> order = nodeIDs(b);
    const auto move = b.apply({C::update(id(3), {}, Rect(40, 40, 120, 96))}, person);
    ASSERT_TRUE(move);
    b.restore(move->nodesBefore, move->edgesBefore, move->databasesBefore);
    EXPECT_EQ(nodeIDs(b), order);
    EXPECT_EQ(*b.node(id(3)), *original.node(id(3)));
}

// Many entries at once (the undo of a large paste) follow the same rules as a few: the first
// item with an id is replaced in place, every item with a removed id goes, new ones go last.
TEST(EditRestore, ManyEntriesFollowTheRulesOfFew)
{
    Board b = board({node(1), node(2), node(3), node(4), node(3, NodeKind::text), node(5), node(6), node(7), node(8),
                     node(9), node(4), node(10)});
    IdMap<std::optional<BoardNode>> entries;
    for (unsigned n : {1u, 3u, 6u, 7u, 8u, 30u})
        entries.insert(id(n), node(n, NodeKind::shape));
    for (unsigned n : {4u, 5u, 9u, 20u})
        entries.insert(id(n), std::nullopt);
    ASSERT_GT(entries.size(), 8);
    b.restore(entries, {}, {});
    EXPECT_EQ(nodeIDs(b), (QList<QUuid>{id(1), id(2), id(3), id(3), id(6), id(7), id(8), id(10), id(30)}));
    QList<NodeKind> kinds;
    for (const BoardNode& n : std::as_const(b.nodes))
        kinds.append(n.kind);
    using K = NodeKind;
    EXPECT_EQ(kinds, (QList<K>{K::shape, K::note, K::shape, K::text, K::shape, K::shape, K::shape, K::note, K::shape}));
}

TEST(EditRestore, RestoringChecksNothingAndAlwaysRaisesTheVersion)
{
    Board b = board({node(1), node(2), node(1, NodeKind::text)});
    const Board before = b;
    b.restore({}, {}, {});
    EXPECT_EQ(b.nodes, before.nodes);
    EXPECT_EQ(b.version, before.version + 1);

    b.restore({{id(0x99), std::nullopt}}, {{id(0x98), std::nullopt}}, {{id(0x97), std::nullopt}});
    EXPECT_EQ(b.nodes, before.nodes);
    EXPECT_EQ(b.version, before.version + 2);

    BoardNode replacement = node(1, NodeKind::shape);
    b.restore({{id(1), replacement}}, {{id(10), edge(10, 0x70, 0x71)}}, {});
    EXPECT_EQ(b.nodes[0], replacement);
    EXPECT_EQ(b.nodes[2].kind, NodeKind::text);
    EXPECT_EQ(b.edges.size(), 1);
    b.restore({{id(1), std::nullopt}}, {}, {});
    EXPECT_EQ(nodeIDs(b), (QList<QUuid>{id(2)}));

    b.version = std::numeric_limits<qint64>::max();
    b.restore({}, {}, {});
    EXPECT_EQ(b.version, std::numeric_limits<qint64>::max());
}

// A revert writes values back without the edit path's checks; the file checks tell the
// editing model whether the result would still read.
TEST(EditChecks, ABoardThatWouldNotReadBackIsReportedWithTheReadersMessage)
{
    BoardDatabase db;
    db.id = id(0x50);
    db.name = QStringLiteral("顧客");
    db.author = person;
    Board b = board({node(1)});
    b.databases = {db};
    BoardNode view = node(2, NodeKind::database, {}, {0, 0, 760, 420},
                          JSONObject{{"database_id", id(0x50).toString(QUuid::WithoutBraces)}});
    b.nodes.append(view);
    EXPECT_TRUE(checkFileReadable(b));

    const auto created = b.apply({C::createDatabase([] {
                                      BoardDatabase other;
                                      other.id = id(0x51);
                                      other.name = QStringLiteral("在庫");
                                      other.author = person;
                                      return other;
                                  }())},
                                 person);
    ASSERT_TRUE(created);
    Board reverted = b;
    reverted.restore({}, {}, {{id(0x50), std::nullopt}});
    const auto check = checkFileReadable(reverted);
    ASSERT_FALSE(check);
    EXPECT_EQ(check.error().message(), QStringLiteral("DBの参照先がありません"));

    Board unwritable = board({node(1, NodeKind::note, {}, {0, 0, std::numeric_limits<double>::infinity(), 10})});
    ASSERT_FALSE(checkFileReadable(unwritable));
}

// ---- random batches

class RandomBatches {
public:
    // Draws in the order of one compiler's argument evaluation: last argument first (the
    // boards the seeds always made) or first argument first (what clang made of the same calls).
    enum class Order { lastFirst, firstFirst };
    explicit RandomBatches(unsigned seed, Order order = Order::lastFirst) : m_random(seed), m_order(order) {}

    Board makeBoard()
    {
        Board b = board();
        const int count = pick(1, 24);
        QList<unsigned> frames;
        for (int i = 1; i <= count; ++i) {
            const bool isFrame = chance(30);
            std::optional<unsigned> parent;
            if (!frames.isEmpty() && chance(50))
                parent = frames[pick(0, int(frames.size()) - 1)];
            const NodeKind kinds[] = {NodeKind::note, NodeKind::text, NodeKind::shape, NodeKind::fileCard};
            int kind = 0;
            if (!isFrame && m_order == Order::firstFirst)
                kind = pick(0, 3);
            const Rect rect = randomRect();
            if (!isFrame && m_order == Order::lastFirst)
                kind = pick(0, 3);
            BoardNode n = isFrame ? frame(i, parent, rect) : node(i, kinds[kind], parent, rect);
            if (isFrame && chance(50))
                n.props.insert(QStringLiteral("layout"), toString(someLayout()));
            if (chance(20))
                n.author = agent;
            b.nodes.append(n);
            if (isFrame)
                frames.append(i);
        }
        for (int e = 0; e < pick(0, count); ++e) {
            const auto [from, to, kind] = drawEdge(count);
            b.edges.append(edge(0x100 + e, from, to, kind));
        }
        if (chance(50)) {
            BoardDatabase db;
            db.id = id(0x50);
            db.name = QStringLiteral("顧客");
            db.author = person;
            b.databases.append(db);
        }
        m_nodeCount = count;
        // Laid out as the edit path leaves a board, so that every batch starts from there.
        QList<BoardCommand> frameUpdates;
        for (const unsigned f : std::as_const(frames))
            frameUpdates.append(C::update(id(f)));
        if (!frameUpdates.isEmpty())
            (void)b.apply(frameUpdates, person);
        return b;
    }

    QList<BoardCommand> makeBatch()
    {
        QList<BoardCommand> batch;
        const int length = pick(1, 6);
        for (int i = 0; i < length; ++i)
            batch.append(makeCommand());
        return batch;
    }

private:
    // Ids mostly of existing nodes, sometimes of new or missing ones.
    // Nodes created by earlier commands are named too.
    QUuid someNode()
    {
        if (m_created > 0 && chance(30))
            return id(0x200 + pick(0, int(m_created) - 1));
        return id(pick(1, m_nodeCount + 3));
    }
    QUuid someEdge() { return id(0x100 + pick(0, m_nodeCount + 2)); }

    BoardCommand makeCommand()
    {
        switch (pick(0, 11)) {
        case 0: {
            const Rect rect = randomRect();
            BoardNode n = node(0x200 + m_created, chance(30) ? NodeKind::frame : NodeKind::note, std::nullopt, rect);
            if (chance(50))
                n.parent = someNode();
            ++m_created;
            return C::create(n);
        }
        case 1: {
            const QUuid target = m_order == Order::firstFirst ? someNode() : QUuid();
            const JSONObject props{{"text", chance(50) ? JSONValue("変") : JSONValue()}};
            return C::update(m_order == Order::firstFirst ? target : someNode(), props);
        }
        case 2: {
            const QUuid target = m_order == Order::firstFirst ? someNode() : QUuid();
            const Rect rect = randomRect();
            return C::update(m_order == Order::firstFirst ? target : someNode(), {}, rect);
        }
        case 3: {
            std::optional<std::optional<QUuid>> parent;
            parent = chance(30) ? std::optional<QUuid>() : std::optional<QUuid>(someNode());
            return C::update(someNode(), {}, {}, parent);
        }
        case 4:
            return C::delete_({someNode()});
        case 5: {
            const QUuid from = someNode(), to = someNode();
            BoardEdge e = edge(0x300 + m_created++, 1, 2);
            e.from = from;
            e.to = to;
            return C::connect(e);
        }
        case 6: {
            int which = m_order == Order::firstFirst ? pick(0, 3) : 0;
            int from = 0, to = 0;
            if (m_order == Order::firstFirst) {
                from = pick(1, m_nodeCount);
                to = pick(1, m_nodeCount);
            } else {
                to = pick(1, m_nodeCount);
                from = pick(1, m_nodeCount);
                which = pick(0, 3);
            }
            return C::updateEdge(edge(0x100 + which, from, to, EdgeKind::flow));
        }
        case 7:
            return C::disconnect({someEdge()});
        case 8: {
            const QUuid target = m_order == Order::firstFirst ? someNode() : QUuid();
            const FrameLayout layout = someLayout();
            return C::arrange(m_order == Order::firstFirst ? target : someNode(), layout);
        }
        case 9:
            return C::bringToFront(someNode());
        case 10: {
            const bool pinned = chance(50);
            return C::pin({someNode()}, pinned);
        }
        default:
            return C::editDatabase(id(0x50), {DatabaseEdit::rename(chance(80) ? QStringLiteral("新") : QString())});
        }
    }

    // Half the time the layout that reads edges, else any layout.
    FrameLayout someLayout()
    {
        const QList<FrameLayout> layouts = allCases<FrameLayout>();
        const int which = pick(0, 2 * int(layouts.size()) - 1);
        return which < layouts.size() ? layouts[which] : FrameLayout::graph;
    }
    // Drawn one by one, last first: the order of a call's arguments is the compiler's, and a
    // seed must make the same board under every compiler (these are the boards it always made).
    Rect randomRect()
    {
        int draws[4];
        for (int i = 0; i < 4; ++i) {
            const int which = m_order == Order::lastFirst ? 3 - i : i;
            draws[which] = which < 2 ? pick(-500, 500) : which == 2 ? pick(1, 400) : pick(1, 300);
        }
        return Rect(draws[0], draws[1], draws[2], draws[3]);
    }
    struct EdgeDraw {
        int from, to;
        EdgeKind kind;
    };
    EdgeDraw drawEdge(int count)
    {
        EdgeDraw d{0, 0, EdgeKind::flow};
        if (m_order == Order::firstFirst) {
            d.from = pick(1, count);
            d.to = pick(1, count);
            d.kind = chance(50) ? EdgeKind::flow : EdgeKind::relation;
        } else {
            d.kind = chance(50) ? EdgeKind::flow : EdgeKind::relation;
            d.to = pick(1, count);
            d.from = pick(1, count);
        }
        return d;
    }
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance(int percent) { return pick(1, 100) <= percent; }

    std::mt19937 m_random;
    Order m_order;
    int m_nodeCount = 0;
    unsigned m_created = 0;
};

struct PropertyCounts {
    int applied = 0, refused = 0;
};

PropertyCounts checkUndoOfRandomBatches(RandomBatches::Order order, unsigned firstSeed, unsigned lastSeed)
{
    PropertyCounts counts;
    int& applied = counts.applied;
    int& refused = counts.refused;
    for (unsigned seed = firstSeed; seed <= lastSeed; ++seed) {
        SCOPED_TRACE(seed);
        RandomBatches random(seed, order);
        Board b = random.makeBoard();
        for (int round = 0; round < 4; ++round) {
            const Board before = b;
            const QList<BoardCommand> batch = random.makeBatch();
            const auto result = b.apply(batch, (seed + round) % 3 == 0 ? agent : person);
            if (!result) {
                ++refused;
                EXPECT_EQ(b, before);
                if (::testing::Test::HasFailure())
                    return counts;
                continue;
            }
            ++applied;
            EXPECT_EQ(b.version, before.version + 1);
            EXPECT_EQ(childrenOutsideTheirFrames(b), QList<QUuid>()) << round;
            EXPECT_EQ(changedByLayingOutAgain(b), QList<QUuid>()) << round;
            const Board after = b;
            b.restore(result->nodesBefore, result->edgesBefore, result->databasesBefore);
            expectSameContent(b, before);
            b.restore(result->nodesAfter, result->edgesAfter, result->databasesAfter);
            expectSameContent(b, after);
            if (::testing::Test::HasFailure())
                return counts;
        }
    }
    return counts;
}

TEST(EditRestoreProperty, UndoOfAnyAppliedBatchGivesTheContentBackAndRefusalsChangeNothing)
{
    const PropertyCounts counts = checkUndoOfRandomBatches(RandomBatches::Order::lastFirst, 1, 400);
    // Both outcomes must be well represented for the property to mean anything.
    EXPECT_GT(counts.applied, 200);
    EXPECT_GT(counts.refused, 300);
}

// The same property on the boards the other draw order makes, and on more seeds of both.
TEST(EditRestoreProperty, TheSameHoldsForTheBoardsOfTheOtherDrawOrderAndMoreSeeds)
{
    PropertyCounts counts = checkUndoOfRandomBatches(RandomBatches::Order::firstFirst, 1, 400);
    EXPECT_GT(counts.applied, 200);
    EXPECT_GT(counts.refused, 300);
    counts = checkUndoOfRandomBatches(RandomBatches::Order::lastFirst, 401, 5000);
    EXPECT_GT(counts.applied, 200);
    EXPECT_GT(counts.refused, 300);
}

// The index the edit path keeps between batches must answer exactly as a fresh one: the
// same batches on a board that keeps it and on one that never does give the same boards,
// also when the node or edge list is changed directly in between.
TEST(EditRestoreProperty, KeptLookupsAnswerLikeFreshOnes)
{
    const auto sameContent = [](const Board& a, const Board& b) {
        if (a.version != b.version || a.nodes.size() != b.nodes.size() || a.edges != b.edges || a.databases != b.databases)
            return false;
        for (qsizetype i = 0; i < a.nodes.size(); ++i) {
            BoardNode x = a.nodes[i], y = b.nodes[i];
            x.updatedAt = y.updatedAt = Date{};
            if (x != y)
                return false;
        }
        return true;
    };
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        RandomBatches random(seed);
        Board kept = random.makeBoard();
        Board fresh = kept;
        fresh.editMemo.cache.reset();
        for (int round = 0; round < 8; ++round) {
            const QList<BoardCommand> batch = random.makeBatch();
            const bool keptApplied = kept.apply(batch, person).hasValue();
            fresh.editMemo.cache.reset();
            ASSERT_EQ(fresh.apply(batch, person).hasValue(), keptApplied);
            ASSERT_TRUE(sameContent(kept, fresh)) << round;
            if (round == 3 && kept.nodes.size() > 2) {
                // A change outside the edit path: the last node moves into the first frame.
                for (Board* b : {&kept, &fresh}) {
                    for (const BoardNode& n : std::as_const(b->nodes)) {
                        if (n.kind == NodeKind::frame && n.id != b->nodes.last().id) {
                            b->nodes.last().parent = n.id;
                            break;
                        }
                    }
                }
            }
            if (round == 5 && !kept.edges.isEmpty()) {
                // The edge list changed directly: its first edge now ends at the last node.
                for (Board* b : {&kept, &fresh})
                    b->edges.first().to = b->nodes.last().id;
            }
        }
    }
}

// Edges added, given new ends and removed across batches: a repeated link is still found,
// and a graph frame lays out by the edges as they are now, exactly as without kept lookups.
TEST(EditRestoreProperty, KeptEdgeLookupsFollowConnectsAndNewEnds)
{
    Board kept = board({frame(1, {}, {0, 0, 800, 600}), node(2, NodeKind::note, 1), node(3, NodeKind::note, 1),
                        node(4, NodeKind::note, 1)});
    const QList<QList<BoardCommand>> batches{
        {C::arrange(id(1), FrameLayout::graph)},
        {C::connect(edge(10, 2, 3, EdgeKind::flow))},
        {C::connect(edge(11, 2, 3, EdgeKind::flow))}, // the same link again: nothing is added
        {C::updateEdge(edge(10, 3, 4, EdgeKind::flow))},
        {C::connect(edge(12, 2, 3, EdgeKind::flow))},
        {C::disconnect({id(10)}), C::connect(edge(13, 4, 2, EdgeKind::flow))},
        {C::connect(edge(14, 4, 2, EdgeKind::flow))},
        {C::update(id(3), {}, Rect(5, 5, 120, 96))},
    };
    Board fresh = kept;
    for (qsizetype i = 0; i < batches.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(kept.apply(batches[i], person));
        fresh.editMemo.cache.reset();
        ASSERT_TRUE(fresh.apply(batches[i], person));
        ASSERT_EQ(kept.edges, fresh.edges);
        for (qsizetype n = 0; n < kept.nodes.size(); ++n)
            EXPECT_EQ(kept.nodes[n].frame, fresh.nodes[n].frame) << n;
    }
    QList<QUuid> edgeIDs;
    for (const BoardEdge& e : std::as_const(kept.edges))
        edgeIDs.append(e.id);
    EXPECT_EQ(edgeIDs, (QList<QUuid>{id(12), id(13)}));
}

TEST(EditRestoreProperty, KeptLookupsFollowMovesAndCreations)
{
    Board b = board({frame(1), frame(2, {}, {500, 0, 400, 300}), node(3), node(4, NodeKind::note, 2)});
    ASSERT_TRUE(b.apply({C::update(id(3), {}, {}, std::optional(id(1)))}, person));
    ASSERT_TRUE(b.apply({C::create(node(5, NodeKind::note, 2)), C::create(node(6, NodeKind::frame, 1))}, person));
    ASSERT_TRUE(b.apply({C::update(id(5), JSONObject{{"text", "後"}}), C::update(id(4), {}, {}, std::optional(id(6)))},
                        person));
    EXPECT_EQ(b.node(id(5))->text(), QStringLiteral("後"));
    EXPECT_EQ(b.children(id(2)).size(), 1);
    // Deleting frame 1 takes what moved into it, and what sits in its new frame 6.
    const auto deletion = b.apply({C::delete_({id(1)})}, person);
    ASSERT_TRUE(deletion);
    EXPECT_EQ(nodeIDs(b), (QList<QUuid>{id(2), id(5)}));
}

} // namespace

} // namespace board_restore_tests
