// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportTestSupport.h"

#include "domain/core/IdHash.h"
#include "domain/export/BoardExport.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_export_tests {

using namespace wexly;
using namespace wexly::test;

// Checks the parts of the board export that do not depend on one text format: the names of the
// formats, the narrowing of a board to a selection, the reading order, the names given to nodes
// and the splitting of text into lines. Most tests run a table of cases through one function and
// compare whole results, so order and left-out items count as well as content. Cases that use node
// ids look the nodes up on the board built at the top of their test.
TEST(BoardExport, Formats)
{
    const struct {
        BoardExport::Format format;
        const char* raw;
        bool image;
    } cases[] = {
        {BoardExport::Format::png, "png", true},           {BoardExport::Format::pdf, "pdf", true},
        {BoardExport::Format::markdown, "markdown", false}, {BoardExport::Format::csv, "csv", false},
        {BoardExport::Format::json, "json", false},
    };
    // Must hold before the loop, which uses one index for both arrays; ASSERT ends the test here
    // if a format was added without a case.
    ASSERT_EQ(std::size(cases), std::size(BoardExport::allFormats));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The order of the formats is checked too, not only which ones there are.
        EXPECT_EQ(BoardExport::allFormats[i], cases[i].format);
        EXPECT_EQ(toString(cases[i].format), QLatin1StringView(cases[i].raw));
        EXPECT_EQ(BoardExport::isImage(cases[i].format), cases[i].image);
        BoardExport::Format read{};
        EXPECT_TRUE(fromString(QString::fromLatin1(cases[i].raw), read));
        EXPECT_EQ(read, cases[i].format);
    }
    // Reading is exact: neither another case nor a file extension stands for a format.
    BoardExport::Format read{};
    EXPECT_FALSE(fromString(u"PNG", read));
    EXPECT_FALSE(fromString(u"md", read));
}

TEST(BoardExport, Scope)
{
    // 1 holds 2, which holds 3 and 4; 5 stands outside; 6 is a note inside 1.
    Board board = makeBoard({
        frameNode(1, "外"),
        frameNode(2, "中", {}, uid(1)),
        note(3, "a", {}, uid(2)),
        note(4, "b", {}, uid(2)),
        note(5, "c"),
        note(6, "d", {}, uid(1)),
    });
    // Edge 10 leaves frame 1, edge 11 stays inside frame 2, and edge 12 joins a note in frame 1 to
    // one in frame 2. An edge is kept only with both ends, so choosing frame 1 keeps 11 and 12,
    // and choosing frame 2 keeps 11 alone.
    board.edges = {makeEdge(uid(10), uid(3), uid(5)), makeEdge(uid(11), uid(3), uid(4)),
                   makeEdge(uid(12), uid(6), uid(3))};
    board.databases = {BoardDatabase{}};
    board.comments = {BoardComment::create({1, 1})};

    const struct {
        const char* name;
        // No selection and an empty one both mean the whole board. A selection whose ids match no
        // node is different and gives a board without nodes.
        std::optional<IdSet> selection;
        QList<QUuid> nodes;
        QList<QUuid> topLevel;
        QList<QUuid> edges;
    } cases[] = {
        {"no selection", std::nullopt, idsOf(board.nodes), {uid(1), uid(5)}, {uid(10), uid(11), uid(12)}},
        {"empty selection", IdSet{}, idsOf(board.nodes), {uid(1), uid(5)}, {uid(10), uid(11), uid(12)}},
        {"a note without its frame", IdSet{uid(6)}, {uid(6)}, {uid(6)}, {}},
        {"a frame with its grandchildren", IdSet{uid(1)}, {uid(1), uid(2), uid(3), uid(4), uid(6)}, {uid(1)},
         {uid(11), uid(12)}},
        {"an inner frame", IdSet{uid(2), uid(77)}, {uid(2), uid(3), uid(4)}, {uid(2)}, {uid(11)}},
        {"ids that name no node", IdSet{uid(77)}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Board scoped = BoardExport::scope(board, c.selection);
        EXPECT_EQ(idsOf(scoped.nodes), c.nodes);
        QList<QUuid> topLevel, edges;
        // A node chosen without its frame has its parent cleared and so counts as top level: note
        // 6 on its own, or frame 2 without frame 1. Otherwise its parent id would name a node that
        // the scoped board does not hold.
        for (const BoardNode& node : scoped.nodes) {
            if (!node.parent)
                topLevel.append(node.id);
            // Kept nodes keep their parent when it is kept.
            else
                EXPECT_EQ(node.parent, board.node(node.id)->parent);
        }
        for (const BoardEdge& edge : scoped.edges)
            edges.append(edge.id);
        EXPECT_EQ(topLevel, c.topLevel);
        EXPECT_EQ(edges, c.edges);
        // Databases, comments, name and version do not depend on the selection, even when no node
        // is left.
        EXPECT_EQ(scoped.databases, board.databases);
        EXPECT_EQ(scoped.comments, board.comments);
        EXPECT_EQ(scoped.name, board.name);
        EXPECT_EQ(scoped.version, board.version);
    }
    EXPECT_EQ(BoardExport::scope(board, std::nullopt), board);
}

TEST(BoardExport, ReadingOrder)
{
    const auto ordered = [](QList<BoardNode> nodes) { return idsOf(BoardExport::sorted(std::move(nodes))); };
    const auto at = [](unsigned id, double x, double y) { return note(id, "n", {x, y, 50, 50}); };
    // The order is either a number or a text, so it is passed as a JSON value.
    const auto numbered = [](BoardNode node, JSONValue order) {
        node.props.insert(QStringLiteral("order"), order);
        return node;
    };
    // The number 2 before the text "10", wherever they stand.
    EXPECT_EQ(ordered({numbered(at(1, 0, 500), JSONValue(QStringLiteral("10"))),
                       numbered(at(2, 900, 900), 2)}),
              QList<QUuid>({uid(2), uid(1)}));
    // Only one with an order: by position.
    EXPECT_EQ(ordered({numbered(at(1, 0, 500), 1), at(2, 0, 0)}), QList<QUuid>({uid(2), uid(1)}));
    // Tops 24 apart are one row, left to right; 25 apart, the higher first.
    EXPECT_EQ(ordered({at(1, 100, 0), at(2, 0, 24)}), QList<QUuid>({uid(2), uid(1)}));
    // Together with the case above this fixes the limit of a row: node 2 is further left, but 25
    // points down it no longer comes first.
    EXPECT_EQ(ordered({at(1, 100, 0), at(2, 0, 25)}), QList<QUuid>({uid(1), uid(2)}));
    // Equal nodes keep their order.
    EXPECT_EQ(ordered({at(3, 0, 0), at(1, 0, 0), at(2, 0, 0)}), QList<QUuid>({uid(3), uid(1), uid(2)}));
}

TEST(BoardExport, NamesAndSpokenNames)
{
    // Node 1 skips empty lines and trims the first line with content to "Plan". In node 2 the
    // first line holds only spaces, which counts as a line, so the name is empty and "Real" is not
    // used. Node 13 has a number as its text, which gives no name.
    QList<BoardNode> nodes = {
        note(1, "\n\n Plan \nmore"),
        note(2, "   \nReal"),
        withProps(makeNode(uid(3), NodeKind::note), {{QStringLiteral("title"), QStringLiteral("Idea\tx")}}),
        frameNode(4, ""),
        frameNode(5, "Days"),
        withProps(makeNode(uid(6), NodeKind::fileCard), {{QStringLiteral("path"), QStringLiteral(" docs/a.md")}}),
        withProps(frameNode(7, "x"), {{QStringLiteral("preset"), QStringLiteral("heading")}}),
        withProps(makeNode(uid(8), NodeKind::question), {{QStringLiteral("text"), QStringLiteral("どちら？")}}),
        makeNode(uid(9), NodeKind::chart),
        withProps(makeNode(uid(10), NodeKind::entity), {{QStringLiteral("title"), QStringLiteral("users")}}),
        withProps(makeNode(uid(11), NodeKind::action), {{QStringLiteral("text"), QStringLiteral("実行")}}),
        makeNode(uid(12), NodeKind::table),
        withProps(makeNode(uid(13), NodeKind::shape), {{QStringLiteral("text"), 3}}),
    };
    // A line break inside a card's title becomes a space and the ends are trimmed, so the name is
    // the single line "Hello world".
    nodes += card(14, {{QStringLiteral("title"), QStringLiteral(" Hello\nworld ")}});
    const Board board = makeBoard(nodes);
    // The spoken name is the word for the kind, then "、" and the name; with an empty name the mark
    // is left out as well. Node 7 is a frame, but its preset makes it spoken as "部品".
    const struct {
        unsigned node;
        const char* name;
        const char* spoken;
    } cases[] = {
        {1, "Plan", "付箋、Plan"},
        {2, "", "付箋"},
        {3, "Idea\tx", "付箋、Idea\tx"},
        {4, "", "フレーム"},
        {5, "Days", "フレーム、Days"},
        {6, "` docs/a.md`", "ファイル、` docs/a.md`"},
        {7, "x", "部品、x"},
        {8, "どちら？", "問い、どちら？"},
        {9, "", "要素"},
        {10, "users", "テーブル、users"},
        {11, "実行", "ボタン、実行"},
        {12, "", "表"},
        {13, "", "図形"},
        {14, "Hello world", "カード、Hello world"},
    };
    for (const auto& c : cases) {
        const BoardNode& node = *board.node(uid(c.node));
        EXPECT_EQ(BoardExport::name(node, board).toStdString(), c.name) << c.node;
        EXPECT_EQ(BoardExport::spokenName(node, board).toStdString(), c.spoken) << c.node;
    }
}

TEST(BoardExport, ListsAndLines)
{
    // A text is split into lines, which are trimmed, and blank ones dropped. An array is taken
    // entry by entry: " b " keeps its spaces, while the number and the empty text are dropped. Any
    // other value gives no lines.
    const struct {
        std::optional<JSONValue> value;
        QStringList lines;
    } cases[] = {
        {JSONValue(QStringLiteral(" a\n\n b\n \t\n")), {"a", "b"}},
        {JSONValue(JSONArray{QStringLiteral("a"), 3, QString(), QStringLiteral(" b ")}), {"a", " b "}},
        {JSONValue(3), {}},
        {JSONValue(), {}},
        {std::nullopt, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BoardExport::lines(c.value), c.lines);

    // The literal is in two pieces because a hex escape takes every hex digit after it, so \x0c
    // followed directly by e would be read as one character.
    EXPECT_EQ(BoardExport::splitLines(u"a\r\nb\u2028c\u0085d\x0b\x0c" u"e\r\rf\u2029\n"),
              QStringList({"a", "b", "c", "d", "e", "f"}));
    // Only empty lines are dropped here; spaces around a line are kept, unlike in lines().
    EXPECT_EQ(BoardExport::splitLines(u" x \n\n"), QStringList({" x "}));
    EXPECT_TRUE(BoardExport::splitLines(u"").isEmpty());
}

} // namespace board_export_tests
