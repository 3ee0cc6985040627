// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportTestSupport.h"

#include "domain/board/BoardFile.h"
#include "domain/core/IdHash.h"
#include "domain/export/BoardExport.h"

#include <gtest/gtest.h>

#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_exportcsv_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Checks the CSV and JSON forms of a board against whole expected texts. The CSV test builds nodes
// in a scrambled order, writes them and compares each byte, this heading and the line ends
// included, so that row order, left-out nodes and quoting are checked at once. The JSON test
// narrows a board to one frame, writes it, and reads the result back as a board file.
const char* const heading = "種類,文字,フレーム,色,作った人\r\n";

BoardNode by(BoardNode node, Author author)
{
    node.author = std::move(author);
    return node;
}

} // namespace

TEST(BoardExportCSV, Rows)
{
    // Rows a hundred points apart, so that the reading order is plain top to bottom.
    const auto at = [](int row) { return Rect(0, 100.0 * row, 10, 10); };
    BoardNode colored = note(3, "青い", at(11), uid(1));
    colored.props.insert(QStringLiteral("color"), QStringLiteral("blue"));
    // Listed out of order, since the rows must follow position. The frame, the question and the
    // note with only a title give no row, while a note of two spaces does. Table rows whose cells
    // are all empty are left out, and the short row ["", "b"] comes out as wide as the first: " /
    // b / ".
    QList<BoardNode> nodes = {
        frameNode(1, "Ideas", at(10)),
        colored,
        note(2, "top", at(0)),
        withProps(makeNode(uid(4), NodeKind::note, {}, at(1)), {{QStringLiteral("title"), QStringLiteral("x")}}),
        note(5, "  ", at(2)),
        by(withProps(makeNode(uid(6), NodeKind::text, {}, at(3)), {{QStringLiteral("text"), QStringLiteral("a, \"b\"\nc")}}),
           Author::agent(uid(0xA6), QStringLiteral("AI 助手"))),
        withProps(makeNode(uid(7), NodeKind::shape, {}, at(4)), {{QStringLiteral("text"), QStringLiteral("○")}}),
        tableNode(8, R"([["a", "", ""], ["", "", ""], ["", "b"]])", at(5)),
        note(9, "迷子", at(6), uid(99)),
        withProps(makeNode(uid(10), NodeKind::question, {}, at(7)), {{QStringLiteral("text"), QStringLiteral("q")}}),
        note(11, "\r", at(8)),
    };
    // A card is several nodes but gives one row, even when it has no text at all.
    nodes += card(20, {}, at(9).origin);
    nodes += card(21, {{QStringLiteral("title"), QStringLiteral("T")}, {QStringLiteral("subtitle"), QStringLiteral("S")}},
                  at(12).origin);
    // The parent is a card and not a frame, so the frame column stays empty, as it does for the
    // note whose parent 99 is not on the board.
    nodes.append(note(22, "中", at(13), uid(21)));

    EXPECT_EQ(BoardExport::csv(makeBoard(nodes)).toStdString(),
              std::string(heading) +
                  "付箋,top,,yellow,佐藤\r\n"
                  "付箋,  ,,yellow,佐藤\r\n"
                  "テキスト,\"a, \"\"b\"\"\nc\",,,AI 助手\r\n"
                  "図形,○,,,佐藤\r\n"
                  "表,a /  / ,,,佐藤\r\n"
                  "表, / b / ,,,佐藤\r\n"
                  "付箋,迷子,,yellow,佐藤\r\n"
                  "付箋,\"\r\",,yellow,佐藤\r\n"
                  "カード,,,,佐藤\r\n"
                  "付箋,青い,Ideas,blue,佐藤\r\n"
                  "カード,\"T\nS\",,,佐藤\r\n"
                  "付箋,中,,yellow,佐藤\r\n");
    EXPECT_EQ(BoardExport::csv(makeBoard()).toStdString(), heading);
}

TEST(BoardExportJSON, BoardFileForm)
{
    Board board = makeBoard({frameNode(1, "外"), note(2, "中", {}, uid(1)), note(3, "別")});
    board.edges = {makeEdge(uid(10), uid(2), uid(3))};
    board.comments = {BoardComment::create({1, 1})};
    // Keeps frame 1 and note 2. The edge from 2 to 3 loses an end and goes, but the comment stays.
    const Board scoped = BoardExport::scope(board, IdSet{uid(1)});
    const auto data = BoardExport::json(scoped);
    ASSERT_TRUE(data.hasValue());
    EXPECT_EQ(*data, *boardFileText(scoped));
    const auto read = readBoard(*data);
    ASSERT_TRUE(read.hasValue());
    EXPECT_EQ(idsOf(read->nodes), QList<QUuid>({uid(1), uid(2)}));
    EXPECT_TRUE(read->edges.isEmpty());
    EXPECT_EQ(read->comments.size(), 1);

    // A number the file form cannot hold gives the error and no data.
    board.nodes[0].frame.origin.x = std::numeric_limits<double>::quiet_NaN();
    const auto failed = BoardExport::json(board);
    ASSERT_FALSE(failed.hasValue());
    EXPECT_FALSE(failed.error().message().isEmpty());
}

} // namespace board_exportcsv_tests
