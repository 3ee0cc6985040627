// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/AIReview.h"

#include "domain/board/BoardTestSupport.h"

#include "domain/board/Activity.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QLocale>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace ai_review_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Checks how a list of recorded agent edits is turned into a review: which nodes and edges to
// point out, how many units were placed, changed or deleted, who did it, and the sentence that
// sums it up. Small builders write activities as before and after maps, and a helper hands them to
// the review together with the current board and the ids already seen. The remaining tests cover
// what selecting a node marks as seen, the origin text of a single node, and parent links that
// form a loop.
const Author claude = Author::agent(uid(0xA1), QStringLiteral("Claude"));
const Author codex = Author::agent(uid(0xA2), QStringLiteral("Codex"));

// Records of one agent edit, written the way the edit path records them.
struct Edit {
    // Holds a before and an after entry under the same id for each touched item. No value before
    // means it was created, no value after means it was deleted, and two values mean a change.
    Activity activity;

    // Every builder method returns the same object, so several calls chained on one Edit land in
    // one activity, while separate Edits give separate activities. The deletion and frame cases
    // below depend on that difference.
    explicit Edit(const Author& author = claude) { activity.author = author; }
    Edit& place(const BoardNode& node)
    {
        activity.nodesBefore.insert(node.id, std::nullopt);
        activity.nodesAfter.insert(node.id, node);
        return *this;
    }
    // Both nodes are expected to carry the same id; otherwise the two maps would not describe one
    // change.
    Edit& change(const BoardNode& before, const BoardNode& after)
    {
        activity.nodesBefore.insert(before.id, before);
        activity.nodesAfter.insert(after.id, after);
        return *this;
    }
    Edit& remove(const BoardNode& node)
    {
        activity.nodesBefore.insert(node.id, node);
        activity.nodesAfter.insert(node.id, std::nullopt);
        return *this;
    }
    Edit& draw(const BoardEdge& edge)
    {
        activity.edgesBefore.insert(edge.id, std::nullopt);
        activity.edgesAfter.insert(edge.id, edge);
        return *this;
    }
    Edit& erase(const BoardEdge& edge)
    {
        activity.edgesBefore.insert(edge.id, edge);
        activity.edgesAfter.insert(edge.id, std::nullopt);
        return *this;
    }
};

// Passes pointers into the caller's edits, in list order, so the edits have to live until the call
// returns. Temporaries written in the call's arguments do.
AIReview review(const Board& board, const QList<Edit>& edits, const IdSet& seen = {})
{
    QList<const Activity*> listed;
    for (const Edit& edit : edits)
        listed.append(&edit.activity);
    return AIReview::make(board, listed, seen);
}

BoardNode withProp(BoardNode node, const QString& key, JSONValue value)
{
    node.props.insert(key, std::move(value));
    return node;
}

// Alters the position and also the last editor and the update time, as a real move would. The
// first case below then shows that none of these three differences counts as a change.
BoardNode moved(BoardNode node, double dx)
{
    node.frame = node.frame.offsetBy(dx, 0);
    node.editedBy = claude;
    node.updatedAt = day(999);
    return node;
}

IdSet ids(std::initializer_list<QUuid> list)
{
    IdSet set;
    for (const QUuid& id : list)
        set.insert(id);
    return set;
}

} // namespace

TEST(AIReviewTests, WhatTheListedEditsPointOut)
{
    const BoardNode note = makeNode(uid(1));
    const BoardNode frame = makeFrame(uid(2));
    const BoardNode child = makeNode(uid(3), NodeKind::note, uid(2));
    const BoardNode question = makeNode(uid(4), NodeKind::question);
    const BoardNode action = makeNode(uid(5), NodeKind::action);
    const BoardNode preset = withProp(makeFrame(uid(6)), QStringLiteral("preset"), JSONValue(QStringLiteral("kpi")));
    const BoardNode part = withProp(makeNode(uid(7), NodeKind::text, uid(6)), QStringLiteral("role"), JSONValue(QStringLiteral("title")));
    const BoardNode group = withProp(makeFrame(uid(8)), QStringLiteral("role"), JSONValue(QStringLiteral("group")));
    const BoardNode groupPart = withProp(makeNode(uid(9), NodeKind::text, uid(8)), QStringLiteral("role"), JSONValue(QStringLiteral("label")));
    const BoardEdge edge = makeEdge(uid(20), uid(1), uid(2));
    // Differs from the plain note in its parent alone, so the case using it proves that a new
    // parent is enough to count as changed.
    BoardNode inFrame = note;
    inFrame.parent = uid(2);

    struct Case {
        const char* name;
        // The board as it stands after the edits. A placed node that is absent here is not pointed
        // out, whatever the records say.
        QList<BoardNode> board;
        QList<BoardEdge> edges;
        QList<Edit> edits;
        // Node and edge ids share this one set; the last case puts an edge id in it.
        IdSet seen;
        // The nodes expected to be pointed out, which need not be the ones edited: a part placed
        // in preset 6 is reported as 6.
        IdSet nodes;
        IdSet edgeIDs;
        // Counts of units rather than of records. A deletion raises only the last count and adds
        // no id to the node set, as a deleted node can't be shown. Drawn edges appear in none of
        // the three.
        qint64 created, changed, removed;
    };
    // Each row isolates one rule. A note placed and then given a new text yields created 1 and
    // changed 0, and one placed and then deleted yields removed 1 and created 0. Frame 2 placed
    // with child 3 gives one unit, {2}; once 2 is seen, 3 takes its place with created still 1. A
    // seen preset differs: it hides its new part entirely, so everything is zero.
    const Case cases[] = {
        {"a move or resize alone lists nothing", {note}, {}, {Edit().change(note, moved(note, 40))}, {}, {}, {}, 0, 0, 0},
        {"a placed note", {note}, {}, {Edit().place(note)}, {}, ids({uid(1)}), {}, 1, 0, 0},
        {"a changed text", {withProp(note, "text", JSONValue("新"))}, {},
         {Edit().change(note, withProp(note, "text", JSONValue("新")))}, {}, ids({uid(1)}), {}, 0, 1, 0},
        {"a node moved into a frame is changed", {frame, inFrame}, {}, {Edit().change(note, inFrame)}, {}, ids({uid(1)}), {},
         0, 1, 0},
        {"placed, then changed, counts as placed", {withProp(note, "text", JSONValue("b"))}, {},
         {Edit().place(note), Edit().change(note, withProp(note, "text", JSONValue("b")))}, {}, ids({uid(1)}), {}, 1, 0, 0},
        {"asks never show, but their deletion counts", {question}, {},
         {Edit().place(question), Edit().change(action, withProp(action, "answer", JSONValue("x"))), Edit().remove(action)},
         {}, {}, {}, 0, 0, 1},
        {"placed and later deleted", {}, {}, {Edit().place(note), Edit().remove(note)}, {}, {}, {}, 0, 0, 1},
        {"a frame deleted with its child counts once", {}, {}, {Edit().remove(frame).remove(child)}, {}, {}, {}, 0, 0, 1},
        {"a deleted group counts, its parts do not", {}, {}, {Edit().remove(group).remove(groupPart)}, {}, {}, {}, 0, 0, 1},
        {"a part placed in a preset lists the preset as changed", {preset, part}, {}, {Edit().place(part)}, {},
         ids({uid(6)}), {}, 0, 1, 0},
        {"a seen preset hides a new part", {preset, part}, {}, {Edit().place(part)}, ids({uid(6)}), {}, {}, 0, 0, 0},
        {"a placed frame with a placed child is one unit", {frame, child}, {}, {Edit().place(frame).place(child)}, {},
         ids({uid(2)}), {}, 1, 0, 0},
        {"a seen frame leaves its new child on top", {frame, child}, {}, {Edit().place(frame).place(child)}, ids({uid(2)}),
         ids({uid(3)}), {}, 1, 0, 0},
        {"a node gone from the board is not pointed out", {}, {}, {Edit().place(note)}, {}, {}, {}, 0, 0, 0},
        {"drawn edges; erased ones count nowhere", {note, frame}, {edge},
         {Edit().draw(edge).erase(makeEdge(uid(21), uid(1), uid(2)))}, {}, {}, ids({uid(20)}), 0, 0, 0},
        {"a drawn edge no longer on the board", {note, frame}, {}, {Edit().draw(edge)}, {}, {}, {}, 0, 0, 0},
        {"a seen edge", {note, frame}, {edge}, {Edit().draw(edge)}, ids({uid(20)}), {}, {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Names the row in each failure message, since all rows share the same checks.
        SCOPED_TRACE(c.name);
        Board board = makeBoard(c.board);
        // Assigned after the board is made, because the maker is given only nodes here.
        board.edges = c.edges;
        const AIReview r = review(board, c.edits, c.seen);
        EXPECT_EQ(r.nodes, c.nodes);
        EXPECT_EQ(r.edges, c.edgeIDs);
        EXPECT_EQ(r.created, c.created);
        EXPECT_EQ(r.changed, c.changed);
        EXPECT_EQ(r.removed, c.removed);
        // A review with only deletions isn't empty: its node set is empty, but the count still has
        // to be told. The seen-edge row is empty although an agent did act, so its author must be
        // dropped too.
        if (r.isEmpty()) {
            EXPECT_EQ(r, AIReview()) << "an empty review keeps no authors or activities";
        } else {
            QList<QUuid> listed;
            for (const Edit& edit : c.edits)
                listed.append(edit.activity.id);
            // Every edit handed in is listed, in order, even one that pointed out nothing. In the
            // row about asks, the placed question shows nowhere, yet its activity id stays in the
            // list.
            EXPECT_EQ(r.activityIDs, listed);
        }
    }
}

TEST(AIReviewTests, AuthorsOnceInOrderOfFirstAppearance)
{
    const BoardNode a = makeNode(uid(1)), b = makeNode(uid(2)), c = makeNode(uid(3));
    // The second agent appears in the first and third edit and is named once, in front, because
    // order follows the edits and not the alphabet.
    const AIReview r = review(makeBoard({a, b, c}), {Edit(codex).place(a), Edit(claude).place(b), Edit(codex).place(c)});
    EXPECT_EQ(r.authors, QStringList({QStringLiteral("Codex"), QStringLiteral("Claude")}));
    EXPECT_EQ(r.created, 3);
}

TEST(AIReviewTests, LoopingParentsStayBounded)
{
    // Two frames that name each other as parent, and a node below the loop.
    BoardNode a = makeFrame(uid(1), uid(2));
    // Carries the preset mark inside the loop, so the walk upward from the leaf, 4 to 1 to 2, has
    // something to find before it would come round again.
    BoardNode b = withProp(makeFrame(uid(2), uid(1)), QStringLiteral("preset"), JSONValue(QStringLiteral("kpi")));
    // The shortest loop, a frame that is its own parent.
    BoardNode self = makeFrame(uid(3), uid(3));
    const BoardNode leaf = makeNode(uid(4), NodeKind::note, uid(1));
    const Board board = makeBoard({a, b, self, leaf});

    // Frame 3 meets only itself and has no preset mark, so its search has to stop and give
    // nothing. A walk without a bound would hang here instead of failing.
    EXPECT_EQ(presetFrameContaining(board, uid(4)), uid(2));
    EXPECT_EQ(presetFrameContaining(board, uid(3)), std::nullopt);
    const AIReview r = review(board, {Edit().place(a).place(self).place(leaf)});
    // Frame 3 must still be listed despite its loop, while the leaf is covered by what lies above
    // it.
    EXPECT_TRUE(r.nodes.contains(uid(3)));
    EXPECT_FALSE(r.nodes.contains(uid(4)));
    // The walk downward needs a bound as well: from 1 it reaches both 2 and the leaf, and 2 leads
    // back to 1.
    EXPECT_TRUE(AIReview::seenBySelecting(board, {uid(1), uid(3)}).contains(uid(4)));
}

TEST(AIReviewTests, SummaryTexts)
{
    struct Case {
        QStringList authors;
        qint64 created, changed, removed;
        int edges;
        QString expected;
    };
    const QStringList one{QStringLiteral("Claude")};
    const QStringList two{QStringLiteral("Claude"), QStringLiteral("Codex")};
    // Parts come in a fixed order: placed, changed, deleted, lines drawn. Zero counts are left
    // out, and only the last part present takes the finished verb form, so 3 placed reads 置き when
    // more follows and 2 placed alone reads 置いた. Without authors the subject is AI, and with
    // nothing to tell the text is empty.
    const Case cases[] = {
        {one, 3, 1, 0, 2, QStringLiteral("Claude が 3 件置き、1 件変え、線を 2 本引いた")},
        {two, 0, 0, 2, 0, QStringLiteral("Claude・Codex が 2 件消した")},
        {two, 0, 0, 0, 2, QStringLiteral("Claude・Codex が 線を 2 本引いた")},
        {one, 1, 2, 3, 1, QStringLiteral("Claude が 1 件置き、2 件変え、3 件消し、線を 1 本引いた")},
        {one, 0, 5, 0, 0, QStringLiteral("Claude が 5 件変えた")},
        {{}, 2, 0, 0, 0, QStringLiteral("AI が 2 件置いた")},
        {one, 0, 0, 0, 0, QString()},
    };
    for (const Case& c : cases) {
        AIReview r;
        r.authors = c.authors;
        r.created = c.created;
        r.changed = c.changed;
        r.removed = c.removed;
        // The summary counts lines from the set of edge ids, so each one needs its own id;
        // repeated ids would collapse into one.
        for (int i = 0; i < c.edges; ++i)
            r.edges.insert(uid(100 + i));
        EXPECT_EQ(r.summary(), c.expected);
    }
}

TEST(AIReviewTests, SelectingShowsTheSubtreeItsPresetAndAttachedEdges)
{
    const BoardNode frame = makeFrame(uid(1));
    const BoardNode inner = makeFrame(uid(2), uid(1));
    const BoardNode deep = makeNode(uid(3), NodeKind::note, uid(2));
    const BoardNode outside = makeNode(uid(4));
    const BoardNode preset = withProp(makeFrame(uid(5)), QStringLiteral("preset"), JSONValue(QStringLiteral("kpi")));
    const BoardNode part = withProp(makeNode(uid(6), NodeKind::text, uid(5)), QStringLiteral("role"), JSONValue(QStringLiteral("title")));
    Board board = makeBoard({frame, inner, deep, outside, preset, part});
    // Node 4 is an end of all three edges but is never selected. Edge 10 reaches the deep note, 11
    // reaches the preset, and 12 starts and ends on 4, so it must appear in neither result.
    board.edges = {makeEdge(uid(10), uid(4), uid(3)), makeEdge(uid(11), uid(4), uid(5)), makeEdge(uid(12), uid(4), uid(4))};

    // Selecting the outer frame goes down two levels to note 3, and edge 10 comes along because
    // one of its ends is in that subtree. The far end, node 4, doesn't.
    EXPECT_EQ(AIReview::seenBySelecting(board, {uid(1)}), ids({uid(1), uid(2), uid(3), uid(10)}));
    // From a part the search goes up to its preset 5, and edge 11 follows from the preset, not
    // from the part.
    EXPECT_EQ(AIReview::seenBySelecting(board, {uid(6)}), ids({uid(6), uid(5), uid(11)}));
    EXPECT_EQ(AIReview::seenBySelecting(board, {}), IdSet());
}

TEST(AIReviewTests, ProvenanceNamesTheAgentAndAPersonWhoEdited)
{
    // Times are built as local time and the expected texts use the default locale, so the test
    // doesn't depend on the zone or language of the machine.
    const QDateTime nowTime = QDateTime(QDate(2024, 5, 10), QTime(15, 0));
    const Date now = Date::fromUnixSeconds(double(nowTime.toSecsSinceEpoch()));
    const Date thisMorning = Date::fromUnixSeconds(double(QDateTime(QDate(2024, 5, 10), QTime(9, 30)).toSecsSinceEpoch()));
    const Date lastYear = Date::fromUnixSeconds(double(QDateTime(QDate(2023, 11, 2), QTime(9, 30)).toSecsSinceEpoch()));
    const QLocale locale;
    const QString morning = locale.toString(QTime(9, 30), QLocale::ShortFormat);
    const QString thatDay = locale.toString(QDate(2023, 11, 2), QLocale::ShortFormat) + QLatin1Char(' ') + morning;

    // Keeps the author the maker gives it and gets no agent, so no origin text is expected for it.
    BoardNode mine = makeNode(uid(1));
    BoardNode placed = makeNode(uid(2));
    placed.author = claude;
    placed.createdAt = thisMorning;
    BoardNode fixed = placed;
    // The copy needs a fresh id, or two nodes on the board would share one.
    fixed.id = uid(3);
    fixed.createdAt = lastYear;
    fixed.editedBy = Author::human(QStringLiteral("佐藤"));
    BoardNode reworked = placed;
    reworked.id = uid(4);
    reworked.editedBy = codex;
    const Board board = makeBoard({mine, placed, fixed, reworked});

    // Two different reasons for no result: node 1 wasn't placed by an agent, and id 9 isn't on the
    // board.
    EXPECT_EQ(AIReview::provenance(board, uid(1), now), std::nullopt);
    EXPECT_EQ(AIReview::provenance(board, uid(9), now), std::nullopt);
    // The first, short text shows only the time when the node was placed on the same day as now;
    // the second, longer one gives the date as well.
    const AIReview::Provenance today{QStringLiteral("Claude · ") + morning,
                                     QStringLiteral("Claude が ") + locale.toString(QDate(2024, 5, 10), QLocale::ShortFormat) +
                                         QLatin1Char(' ') + morning + QStringLiteral(" に置いた")};
    EXPECT_EQ(AIReview::provenance(board, uid(2), now), today);
    EXPECT_EQ(AIReview::provenance(board, uid(4), now), today) << "an agent as last editor adds nothing";
    // Placed in the year before, so the short text carries the date too. A person as last editor
    // adds 直した to the short text and a sentence with the name to the long one.
    EXPECT_EQ(AIReview::provenance(board, uid(3), now),
              (AIReview::Provenance{QStringLiteral("Claude · ") + thatDay + QStringLiteral(" · 直した"),
                                    QStringLiteral("Claude が ") + thatDay + QStringLiteral(" に置いた。佐藤 が直した")}));
}

} // namespace ai_review_tests
