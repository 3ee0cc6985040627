// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/Activity.h"
#include "domain/board/BoardFile.h"

#include "BoardTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_file_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Checks that boards and activity records survive being turned into text and read back, and pins
// down the exact form of that text. Builders in this file and the test support make values with
// fixed ids; each test passes them through boardFileText and readBoard, or activityRecordText and
// readActivityRecord, and compares the result with what went in. Board files carry ISO dates in
// whole seconds, while activity records carry dates as numbers with their fractions, so the two
// kinds of test expect different things of the same node. Each test builds its own values, so the
// tests can run in any order.
Date at(const char* iso, double fraction = 0)
{
    // The parse result is used unchecked, so iso has to be a valid date. The fraction is added to
    // the seconds afterwards: "2026-03-14T09:26:53Z" with 0.75 is three quarters of a second past
    // :53.
    return Date{Date::fromISO8601(QString::fromLatin1(iso))->secondsSince2001 + fraction};
}

JSONValue written(const Board& board)
{
    const auto text = boardFileText(board);
    // A fatal ASSERT can't be used in a function that returns a value, so a board that can't be
    // written is recorded here and a default JSONValue is returned in its place.
    EXPECT_TRUE(text.has_value());
    return text ? *JSONValue::parse(QByteArrayView(*text)) : JSONValue();
}

// Sets id, name and author and leaves the rest at its defaults, which is enough to make a board
// need format 2.
BoardDatabase smallDatabase(QUuid id)
{
    BoardDatabase database;
    database.id = id;
    database.name = QStringLiteral("課題");
    database.author = Author::human(QStringLiteral("佐藤"));
    return database;
}

BoardComment smallComment(QUuid id)
{
    BoardComment comment;
    comment.id = id;
    comment.createdAt = day();
    return comment;
}

} // namespace

// The text is compared whole, so key order, the two-space indent, the shape of empty lists and
// objects and the lack of a final newline are all fixed here. A new key that is written
// unconditionally breaks this test.
TEST(BoardFile, WritesSortedPrettyTextWithWholeSecondsAndNoOptionalKeys)
{
    // The four frame numbers are written as two pairs, [10.5, 20] and [100, 80]. The mix shows
    // that a fraction is kept and that whole numbers get no ".0".
    BoardNode note = makeNode(uid(1), NodeKind::note, {}, {10.5, 20, 100, 80});
    note.createdAt = at("2026-03-14T09:26:53Z", 0.75);
    note.updatedAt = at("2026-03-14T09:27:53Z");
    Board board = makeBoard({note});
    board.version = 7;
    // Dates before 2001 are negative seconds, where dropping the fraction must round down. This
    // one is -31622400.5: rounding down gives -31622401, which is 23:59:59, while cutting toward
    // zero would give midnight of 2000-01-01.
    board.createdAt = at("1999-12-31T23:59:59Z", 0.5);
    const auto text = boardFileText(board);
    ASSERT_TRUE(text);
    EXPECT_EQ(QString::fromUtf8(*text), QStringLiteral(R"({
  "createdAt": "1999-12-31T23:59:59Z",
  "edges": [],
  "id": "000B0A4D-0000-4000-8000-000000000000",
  "kind": "free",
  "name": "ボード",
  "nodes": [
    {
      "author": {
        "human": {
          "name": "佐藤"
        }
      },
      "createdAt": "2026-03-14T09:26:53Z",
      "frame": [
        [
          10.5,
          20
        ],
        [
          100,
          80
        ]
      ],
      "id": "00000001-0000-4000-8000-000000000000",
      "kind": "note",
      "props": {},
      "updatedAt": "2026-03-14T09:27:53Z"
    }
  ],
  "version": 7,
  "viewport": {
    "offsetX": 0,
    "offsetY": 0,
    "scale": 1
  }
})"));

    // Read back, the dates have lost their fractions and nothing else changed.
    const auto back = readBoard(QByteArrayView(*text));
    ASSERT_TRUE(back);
    Board expected = board;
    expected.createdAt = at("1999-12-31T23:59:59Z");
    expected.nodes[0].createdAt = at("2026-03-14T09:26:53Z");
    EXPECT_EQ(*back, expected);
}

TEST(BoardFile, RequiredFormat)
{
    // The node under test comes second, after a default one, so a requiredFormat that looked only
    // at the first node would fail.
    const auto boardWith = [](NodeKind kind, JSONObject props = {}) {
        BoardNode node = makeNode(uid(1), kind);
        node.props = std::move(props);
        return makeBoard({makeNode(uid(2)), node});
    };
    EXPECT_EQ(makeBoard().requiredFormat(), 1);
    EXPECT_EQ(boardWith(NodeKind::table).requiredFormat(), 1);
    for (NodeKind kind : {NodeKind::entity, NodeKind::image, NodeKind::chart})
        EXPECT_EQ(boardWith(kind).requiredFormat(), 3);
    // A frame needs format 4 only when a known slide size and a non-empty image come together. The
    // next case adds a page number, which leaves the answer at 4.
    EXPECT_EQ(boardWith(NodeKind::frame, {{"slide", "16:9"}, {"image", "assets/a.png"}}).requiredFormat(), 4);
    EXPECT_EQ(boardWith(NodeKind::frame, {{"slide", "a4-portrait"}, {"image", "a.pdf"}, {"page", 2}}).requiredFormat(),
              4);
    // No slide, no image, or a slide size that is not one: no slide image.
    EXPECT_EQ(boardWith(NodeKind::frame, {{"slide", "16:9"}, {"image", ""}}).requiredFormat(), 1);
    EXPECT_EQ(boardWith(NodeKind::frame, {{"slide", "16:10"}, {"image", "a.png"}}).requiredFormat(), 1);
    EXPECT_EQ(boardWith(NodeKind::frame, {{"image", "a.png"}}).requiredFormat(), 1);
    // The same props on a note ask for nothing, since the node's kind counts as well as its props.
    EXPECT_EQ(boardWith(NodeKind::note, {{"slide", "16:9"}, {"image", "a.png"}}).requiredFormat(), 1);

    Board withDatabase = makeBoard();
    withDatabase.databases.append(smallDatabase(uid(50)));
    EXPECT_EQ(withDatabase.requiredFormat(), 2);
    // The copy keeps its database, so this board has one reason for format 2 and one for format 3.
    // The higher one wins.
    Board withComment = withDatabase;
    withComment.comments.append(smallComment(uid(60)));
    EXPECT_EQ(withComment.requiredFormat(), 3);
}

TEST(BoardFile, FormatVersionAndKindPrefixFollowTheContent)
{
    Board board = makeBoard({makeNode(uid(1))});
    board.kind = BoardKind::structure;
    JSONValue json = written(board);
    // Format 1 is expressed by leaving the key out, and empty database and comment lists are left
    // out too, so a plain board's file has none of the three keys.
    EXPECT_FALSE(json.find(u"formatVersion"));
    EXPECT_FALSE(json.find(u"databases"));
    EXPECT_FALSE(json.find(u"comments"));
    EXPECT_EQ(json.find(u"kind")->string(), QStringLiteral("structure"));

    board.nodes.append(makeNode(uid(2), NodeKind::chart));
    json = written(board);
    EXPECT_EQ(json.find(u"formatVersion")->number(), 3);

    // The chart has to go first: it asks for format 3 and would hide the 2 that the database alone
    // needs.
    board.nodes.removeLast();
    board.databases.append(smallDatabase(uid(50)));
    json = written(board);
    // The prefix exists only in the file text. The board's own kind stays structure, and the read
    // at the end of this test must take the prefix off again.
    EXPECT_EQ(json.find(u"kind")->string(), QStringLiteral("database:structure"));
    EXPECT_EQ(json.find(u"formatVersion")->number(), 2);
    EXPECT_EQ(json.find(u"databases")->array().size(), 1);

    board.comments.append(smallComment(uid(60)));
    json = written(board);
    EXPECT_EQ(json.find(u"formatVersion")->number(), 3);
    EXPECT_EQ(json.find(u"comments")->array().size(), 1);

    const auto back = readBoard(QByteArrayView(*boardFileText(board)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->kind, BoardKind::structure);
    EXPECT_EQ(*back, board);
}

// One node and one edge leave their optional fields unset and the other pair sets them, so the key
// lists show exactly which keys are optional. The expected lists are alphabetical because keys are
// written sorted.
TEST(BoardFile, NodeAndEdgeKeysAreWrittenOnlyWhenSet)
{
    BoardNode child = makeNode(uid(2), NodeKind::text, uid(1));
    child.pinned = true;
    child.editedBy = Author::agent(uid(70), QStringLiteral("AI"));
    BoardEdge bare = makeEdge(uid(10), uid(1), uid(2));
    BoardEdge full = makeEdge(uid(11), uid(2), uid(1), EdgeKind::dependency);
    full.label = QStringLiteral("使う");
    full.route = EdgeRouteStyle::straight;
    full.fromSide = EdgeSide::left;
    full.toSide = EdgeSide::bottom;
    full.fromColumn = QStringLiteral("id");
    full.toColumn = QStringLiteral("user_id");
    full.fromEnd = Cardinality::one;
    full.toEnd = Cardinality::zeroOrMany;
    full.color = QStringLiteral("#FF000080");
    full.width = 2.5;
    full.dash = EdgeDash::dotted;
    full.arrow = EdgeArrow::both;
    Board board = makeBoard({makeFrame(uid(1)), child});
    board.edges = {bare, full};

    const JSONValue json = written(board);
    const JSONArray& nodes = json.find(u"nodes")->array();
    EXPECT_EQ(nodes[0].object().keys(),
              (QStringList{"author", "createdAt", "frame", "id", "kind", "props", "updatedAt"}));
    EXPECT_EQ(nodes[1].object().keys(), (QStringList{"author", "createdAt", "editedBy", "frame", "id", "kind",
                                                     "parent", "pinned", "props", "updatedAt"}));
    EXPECT_EQ(*nodes[1].find(u"pinned"), JSONValue(true));
    const JSONArray& edges = json.find(u"edges")->array();
    EXPECT_EQ(edges[0].object().keys(), (QStringList{"author", "from", "id", "kind", "to"}));
    // The five keys of the bare edge plus the twelve fields set above: label, route, two sides,
    // two columns, two ends, color, width, dash and arrow. An optional field added to edges should
    // be set above and counted here.
    EXPECT_EQ(edges[1].object().size(), 17);
    EXPECT_EQ(edges[1].find(u"toEnd")->string(), QStringLiteral("zero_or_many"));
    EXPECT_EQ(edges[1].find(u"fromSide")->string(), QStringLiteral("left"));

    const auto back = readBoard(QByteArrayView(*boardFileText(board)));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, board);
}

// Both texts describe one board but differ in key order, spacing, the case of the id, 1.50 against
// 1.5, and the keys the reader doesn't know. They must read as equal boards and write the same
// bytes.
TEST(BoardFile, PropsSurviveWholeAndInOneOrder)
{
    const QByteArray a = R"({"id":"000B0A4D-0000-4000-8000-000000000000","name":"n","kind":"free","edges":[],
        "nodes":[{"id":"00000001-0000-4000-8000-000000000000","kind":"note","frame":[[0,0],[10,10]],
        "props":{"z":{"b":[1,"two",null,{"y":false,"x":1.50}],"a":null},"big":9007199254740993,"unknownKey":"kept"},
        "author":{"human":{"name":"A"}},"createdAt":"2026-01-01T00:00:00Z","updatedAt":"2026-01-01T00:00:00Z",
        "extraNodeKey":1}],
        "version":1,"viewport":{"offsetX":0,"offsetY":0,"scale":1},"createdAt":"2026-01-01T00:00:00Z","extraTop":true})";
    const QByteArray b = R"({"extraTop":false,"createdAt":"2026-01-01T00:00:00Z","viewport":{"scale":1,"offsetY":0,
        "offsetX":0},"version":1,"nodes":[{"updatedAt":"2026-01-01T00:00:00Z","createdAt":"2026-01-01T00:00:00Z",
        "author":{"human":{"name":"A"}},"props":{"unknownKey":"kept","big":9007199254740992,
        "z":{"a":null,"b":[1,"two",null,{"x":1.5,"y":false}]}},"frame":[[0,0],[10,10]],"kind":"note",
        "id":"00000001-0000-4000-8000-000000000000"}],"edges":[],"kind":"free","name":"n",
        "id":"000b0a4d-0000-4000-8000-000000000000"})";
    const auto first = readBoard(QByteArrayView(a));
    const auto second = readBoard(QByteArrayView(b));
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(*first, *second);
    const QByteArray text = *boardFileText(*first);
    EXPECT_EQ(text, *boardFileText(*second));
    // Unknown keys at the top level and on a node are dropped, so extraTop may even differ between
    // the texts. Unknown keys inside props are content and are kept.
    EXPECT_FALSE(text.contains("extra"));
    EXPECT_TRUE(text.contains(R"("unknownKey": "kept")"));
    // Numbers have double precision. The first text's 9007199254740993 is 2^53 + 1, which a double
    // can't hold, so it becomes 9007199254740992, the value in the second text.
    EXPECT_TRUE(text.contains(R"("big": 9007199254740992)"));
    // A null inside props is a value and is written back, unlike a null in an optional field of a
    // node, an edge or the board.
    EXPECT_TRUE(text.contains(R"("a": null)"));
}

TEST(BoardFile, PinnedFalseAndNullOptionalsReadAsAbsent)
{
    const QByteArray text = R"({"id":"000B0A4D-0000-4000-8000-000000000000","name":"n","kind":"free",
        "nodes":[{"id":"00000001-0000-4000-8000-000000000000","kind":"note","frame":[[0,0],[10,10]],"props":{},
          "author":{"human":{"name":"A"}},"createdAt":"2026-01-01T00:00:00Z","updatedAt":"2026-01-01T00:00:00Z",
          "pinned":false,"parent":null,"editedBy":null}],
        "edges":[{"id":"00000002-0000-4000-8000-000000000000","from":"00000001-0000-4000-8000-000000000000",
          "to":"00000001-0000-4000-8000-000000000000","kind":"flow","author":{"human":{"name":"A"}},
          "route":null,"label":null,"width":null}],
        "formatVersion":null,"databases":null,"comments":null,
        "version":1,"viewport":{"offsetX":0,"offsetY":0,"scale":1},"createdAt":"2026-01-01T00:00:00Z"})";
    const auto board = readBoard(QByteArrayView(text));
    ASSERT_TRUE(board);
    EXPECT_FALSE(board->nodes[0].pinned);
    EXPECT_FALSE(board->nodes[0].parent);
    EXPECT_FALSE(board->nodes[0].editedBy);
    EXPECT_FALSE(board->edges[0].route);
    // The field itself stays empty and routeStyle supplies curve, so a file without a route
    // doesn't gain one when it is saved.
    EXPECT_EQ(board->edges[0].routeStyle(), EdgeRouteStyle::curve);
    const QByteArray out = *boardFileText(*board);
    EXPECT_FALSE(out.contains("pinned"));
    // The search covers the whole text. It works because props is empty here; a null kept in props
    // would match as well.
    EXPECT_FALSE(out.contains("null"));
}

// JSON has no way to write infinity or NaN, so the writer gives no text at all. The test tries one
// in the free-form props and one in a typed field.
TEST(BoardFile, UnwritableOnlyWithNonFiniteNumbers)
{
    Board board = makeBoard({makeNode(uid(1))});
    board.nodes[0].props.insert(QStringLiteral("x"), std::numeric_limits<double>::infinity());
    EXPECT_FALSE(boardFileText(board));
    // With the infinity gone, the second failure can only come from the viewport.
    board.nodes[0].props.remove(u"x");
    board.viewport.scale = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(boardFileText(board));
}

// Reading a text that is handed over (and let go of once parsed) gives what reading a kept
// text gives: for a board large enough that the parser's buffers are given back after it,
// for a small one, and for texts that fail; a read after the large one parses afresh.
TEST(BoardFile, AHandedOverTextReadsAsAKeptOne)
{
    QList<BoardNode> nodes;
    for (int i = 1; i <= 12000; ++i) {
        BoardNode node = makeNode(uid(i));
        node.props.insert(QStringLiteral("text"), QStringLiteral("ノート %1").arg(i));
        nodes.append(node);
    }
    const std::optional<QByteArray> large = boardFileText(makeBoard(nodes));
    ASSERT_TRUE(large);
    // 4 << 20 is 4194304 bytes, so the 12000 nodes have to average about 350 bytes each. If the
    // written form gets shorter, raise the node count to keep this a large text.
    ASSERT_GT(large->size(), 4 << 20);
    const std::optional<QByteArray> small = boardFileText(makeBoard({makeNode(uid(1))}));
    ASSERT_TRUE(small);
    QByteArray truncated = *small;
    // The text ends with the viewport's closing brace, a newline and the board's closing brace.
    // Without these three bytes both objects stay open and the parse fails, whereas the renamed
    // key below leaves valid JSON that lacks its nodes.
    truncated.chop(3);
    QByteArray wrongKind = *small;
    wrongKind.replace("\"nodes\"", "\"nodez\"");
    for (const QByteArray& text : {*large, *small, *large, truncated, wrongKind, QByteArray()}) {
        const auto kept = readBoard(text);
        // Building from pointer and size makes a deep copy, so the text handed over owns its bytes
        // alone. A plain QByteArray copy would share them with the kept text.
        const auto handed = readBoard(QByteArray(text.constData(), text.size()));
        // This has to be fatal, since the branches below take the value or the error from both
        // results on the strength of kept alone.
        ASSERT_EQ(kept.hasValue(), handed.hasValue()) << text.left(80).constData();
        if (kept)
            EXPECT_EQ(*kept, *handed);
        else
            EXPECT_EQ(kept.error().index(), handed.error().index());
    }
    // This copy does share its bytes with large, which is read once more below, so letting go of a
    // handed-over text must not disturb other holders of the data.
    const auto again = readBoard(QByteArray(*large));
    ASSERT_TRUE(again);
    ASSERT_EQ(again->nodes.size(), 12000);
    EXPECT_EQ(*again, *readBoard(QByteArrayView(*large)));
}

TEST(ActivityRecord, CompactWithNumericDatesAndNullEntriesKept)
{
    Activity activity;
    activity.id = uid(900);
    activity.author = Author::agent(uid(70), QStringLiteral("AI"));
    activity.summary = QStringLiteral("付箋を置く、つなぐ");
    // The fractions .125 and .5 are exact in binary, so the digits searched for below are exact
    // too.
    activity.date = Date{794000000.125};
    activity.version = 12;
    BoardNode created = makeNode(uid(1));
    created.createdAt = Date{794000000.5}; // the undo file keeps fractions
    // A null entry means the item doesn't exist on that side: the node is null before and present
    // after, so it was created, while the edge below is the reverse, so it was deleted.
    activity.nodesBefore.insert(uid(1), std::nullopt);
    activity.nodesAfter.insert(uid(1), created);
    activity.edgesBefore.insert(uid(2), makeEdge(uid(2), uid(1), uid(3)));
    activity.edgesAfter.insert(uid(2), std::nullopt);

    const auto text = activityRecordText(activity);
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->contains('\n'));
    EXPECT_FALSE(text->contains(": "));
    EXPECT_TRUE(text->contains(R"("date":794000000.125)"));
    EXPECT_TRUE(text->contains(R"("createdAt":794000000.5)"));
    EXPECT_TRUE(text->contains(R"("nodesBefore":{"00000001-0000-4000-8000-000000000000":null})"));
    // Maps with no entries are still written, as {}, because the reader refuses a record that
    // lacks any of its 11 keys.
    EXPECT_TRUE(text->contains(R"("databasesBefore":{})"));
    EXPECT_TRUE(text->contains(R"("databasesAfter":{})"));
    EXPECT_EQ(JSONValue::parse(QByteArrayView(*text))->object().size(), 11);

    const auto back = readActivityRecord(QByteArrayView(*text));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, activity);
    // value() also gives an empty optional for a key that isn't there, so only this check tells a
    // kept null entry from a lost one.
    ASSERT_TRUE(back->nodesBefore.contains(uid(1)));
    EXPECT_FALSE(back->nodesBefore.value(uid(1)));
}

TEST(ActivityRecord, EveryKeyIsRequired)
{
    Activity activity;
    activity.author = Author::human(QStringLiteral("佐藤"));
    const JSONObject whole = encodeJSON(activity, DateRule::secondsSince2001).object();
    for (const QString& key : whole.keys()) {
        SCOPED_TRACE(key.toStdString());
        // Starts from the whole record each time, so exactly one key is missing in each read.
        JSONObject missing = whole;
        missing.remove(key);
        EXPECT_FALSE(readActivityRecord(QByteArrayView(*JSONValue(missing).encoded())));
    }
    // A map key that is no id, or an ISO date where the undo file has numbers, fails the record.
    JSONObject badKey = whole;
    // A null entry is allowed in this map, so the key is the only thing wrong with the record.
    badKey.insert(QStringLiteral("nodesAfter"), JSONObject{{"not-an-id", nullptr}});
    EXPECT_FALSE(readActivityRecord(QByteArrayView(*JSONValue(badKey).encoded())));
    JSONObject isoDate = whole;
    isoDate.insert(QStringLiteral("date"), QStringLiteral("2026-01-01T00:00:00Z"));
    EXPECT_FALSE(readActivityRecord(QByteArrayView(*JSONValue(isoDate).encoded())));
    // The untouched record reads, which shows that the failures above come from the changes made
    // and not from the sparse activity.
    EXPECT_TRUE(readActivityRecord(QByteArrayView(*JSONValue(whole).encoded())));
}

} // namespace board_file_tests
