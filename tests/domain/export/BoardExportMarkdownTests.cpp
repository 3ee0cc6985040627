// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportTestSupport.h"

#include "domain/core/IdHash.h"
#include "domain/export/BoardExport.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_export_markdown_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

Board named(const QString& name, QList<BoardNode> nodes)
{
    Board board = makeBoard(std::move(nodes));
    board.name = name;
    return board;
}

std::string markdownOf(const Board& board) { return BoardExport::markdown(board).toStdString(); }

} // namespace

TEST(BoardExportMarkdown, Documents)
{
    // A frame at the top with two notes, a note below it, an edge between the two notes.
    Board trip = named(QStringLiteral("Trip"), {
                                                   note(3, "Budget", {0, 400, 100, 50}),
                                                   frameNode(1, "Days", {0, 0, 300, 300}),
                                                   note(4, "Book hotel", {0, 120, 100, 50}, uid(1)),
                                                   note(2, "Pack", {0, 40, 100, 50}, uid(1)),
                                               });
    BoardEdge first = makeEdge(uid(10), uid(2), uid(4));
    first.label = QStringLiteral("first");
    trip.edges = {first};

    const Board schema = named(QStringLiteral("S"), {
                                                        tableNode(1, R"([["Name", "Qty"], ["A|B", "2"]])", {0, 0, 200, 50}),
                                                        entityNode(2, "users",
                                                                   R"(["id int pk", "email text?"])", {0, 100, 200, 100}),
                                                    });

    const struct {
        const char* name;
        Board board;
        const char* markdown;
    } cases[] = {
        {"frames, notes and connections", trip,
         "# Trip\n\n## Days\n\n- Pack\n- Book hotel\n\n- Budget\n\n## つながり\n\n- Pack → Book hotel（first）\n"},
        {"tables and entities", schema,
         "# S\n\n| Name | Qty |\n| --- | --- |\n| A\\|B | 2 |\n\n- **users**\n  - `id` int (PK)\n  - `email` text?\n"},
        {"an empty board", named(QStringLiteral("空"), {}), "# 空\n"},
        {"an empty name", named(QString(), {}), "# \n"},
        {"a titled frame without children", named(QStringLiteral("B"), {frameNode(1, "T")}), "# B\n\n## T\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(markdownOf(c.board), c.markdown);
    }
}

TEST(BoardExportMarkdown, Nesting)
{
    // Four titled frames inside each other, each a little lower, the innermost holding a note.
    QList<BoardNode> nodes;
    for (unsigned depth = 0; depth < 4; ++depth) {
        nodes.append(frameNode(depth + 1, QStringLiteral("F%1").arg(depth + 1), {0, double(depth) * 10, 400, 300},
                               depth ? std::optional<QUuid>(uid(depth)) : std::nullopt));
    }
    nodes.append(note(9, "深い", {0, 100, 50, 50}, uid(4)));
    EXPECT_EQ(markdownOf(named(QStringLiteral("N"), nodes)),
              "# N\n\n## F1\n\n### F2\n\n#### F3\n\n  - **F4**\n    - 深い\n");

    // An untitled frame and a grouping frame vanish; their children stay together, in
    // reading order, at the frame's depth, even where a sibling of the frame lies between them.
    BoardNode group = frameNode(2, "見えない題", {0, 300, 400, 100});
    group.props.insert(QStringLiteral("role"), QStringLiteral("group"));
    const Board vanishing = named(QStringLiteral("V"), {
                                                           note(10, "上", {0, 0, 50, 20}),
                                                           frameNode(1, "", {0, 100, 400, 100}),
                                                           note(11, "右", {300, 110, 50, 20}, uid(1)),
                                                           note(12, "左", {0, 110, 50, 20}, uid(1)),
                                                           group,
                                                           note(13, "組", {0, 310, 50, 20}, uid(2)),
                                                           note(14, "中ほど", {150, 115, 50, 20}),
                                                       });
    EXPECT_EQ(markdownOf(vanishing), "# V\n\n- 上\n- 左\n- 右\n- 中ほど\n- 組\n");
}

TEST(BoardExportMarkdown, NodeKinds)
{
    QList<BoardNode> nodes = {
        withProps(makeNode(uid(1), NodeKind::note, {}, {0, 0, 10, 10}), {{QStringLiteral("title"), QStringLiteral("Idea")}}),
        withProps(makeNode(uid(2), NodeKind::note, {}, {0, 30, 10, 10}),
                  {{QStringLiteral("text"), QStringLiteral("   ")}, {QStringLiteral("title"), QStringLiteral("Hidden")}}),
        makeNode(uid(3), NodeKind::note, {}, {0, 60, 10, 10}),
        note(4, "行1\n行2 *強調* #", {0, 90, 10, 10}),
        withProps(makeNode(uid(5), NodeKind::fileCard, {}, {0, 120, 10, 10}), {}),
        tableNode(6, nullptr, {0, 150, 10, 10}),
        tableNode(7, "[]", {0, 180, 10, 10}),
        tableNode(8, "[[]]", {0, 210, 10, 10}),
        tableNode(9, R"([["a\nb", "|x|"]])", {0, 240, 10, 10}),
        withProps(frameNode(10, "", {0, 270, 10, 10}),
                  {{QStringLiteral("preset"), QStringLiteral("unknown")}}),
    };
    nodes += card(20, {{QStringLiteral("title"), QStringLiteral("Hello")},
                       {QStringLiteral("subtitle"), QStringLiteral("   ")},
                       {QStringLiteral("items"), QStringLiteral("a\n b \n\n")},
                       {QStringLiteral("path"), QStringLiteral("src/x.cpp")}},
                  {0, 300});
    nodes += Preset::field().expand({{QStringLiteral("label"), QStringLiteral("色")}, {QStringLiteral("value"), QStringLiteral("青")}},
                                    {0, 400}, Author::human(QStringLiteral("佐藤")), uid(30));
    EXPECT_EQ(markdownOf(named(QStringLiteral("K"), nodes)),
              "# K\n\n"
              "- Idea\n"
              "- 行1 行2 *強調* #\n"
              "- ``\n"
              "\n"
              "|  |\n| --- |\n\n"
              "| a b | \\|x\\| |\n| --- | --- |\n\n"
              "- **Hello** — \n"
              "  - a\n"
              "  - b\n"
              "  - `src/x.cpp`\n"
              "- 色 — 青\n");
}

TEST(BoardExportMarkdown, PresetPartsAndConnections)
{
    QList<BoardNode> nodes = card(1, {{QStringLiteral("title"), QStringLiteral("Card")}});
    const QUuid titlePart = nodes[1].id;
    nodes.append(note(2, "", {0, 200, 10, 10}));
    nodes.append(note(3, "終わり", {0, 300, 10, 10}));
    Board board = named(QStringLiteral("P"), nodes);
    BoardEdge unnamed = makeEdge(uid(10), uid(2), uid(3));
    unnamed.label = QString();
    board.edges = {unnamed, makeEdge(uid(11), uid(1), uid(99)), makeEdge(uid(12), uid(1), uid(3))};
    EXPECT_EQ(markdownOf(board), "# P\n\n- **Card**\n- 終わり\n\n## つながり\n\n- " " → 終わり\n- Card → 終わり\n");

    // A selection of a card's title part alone writes nothing but the title line.
    EXPECT_EQ(markdownOf(BoardExport::scope(board, IdSet{titlePart})), "# P\n");

    // A section ending with an empty line leaves two before the connections.
    Board table = named(QStringLiteral("T"), {tableNode(1, R"([["a"]])"), note(2, "", {0, 200, 10, 10})});
    table.edges = {makeEdge(uid(10), uid(2), uid(2))};
    EXPECT_EQ(markdownOf(table), "# T\n\n| a |\n| --- |\n\n\n## つながり\n\n-  → \n");
}

// Frames nested far deeper than a call stack could follow, and ids that make a frame its
// own child, are written without deep calls and without looping.
TEST(BoardExportMarkdown, HostileNesting)
{
    QList<BoardNode> nodes;
    const unsigned depth = 100000;
    for (unsigned i = 1; i <= depth; ++i)
        nodes.append(frameNode(i, QString(), {}, i > 1 ? std::optional<QUuid>(uid(i - 1)) : std::nullopt));
    nodes.append(note(depth + 1, "底", {}, uid(depth)));
    EXPECT_EQ(markdownOf(named(QStringLiteral("D"), nodes)), "# D\n\n- 底\n");

    // A top-level frame and a second node with the same id nested under it.
    const Board looped = named(QStringLiteral("L"), {frameNode(1, "A"), frameNode(1, "B", {}, uid(1))});
    EXPECT_EQ(markdownOf(looped), "# L\n\n## A\n\n### B\n");
}

// One node written on its own appends to the lines it is given, at the depth asked for.
TEST(BoardExportMarkdown, WriteOneNode)
{
    const Board board = named(QStringLiteral("W"), {frameNode(1, "題"), note(2, "子", {}, uid(1)), note(3, "葉")});
    const struct {
        unsigned node;
        int depth;
        QStringList lines;
    } cases[] = {
        {3, 0, {"前", "- 葉"}},
        {3, 2, {"前", "  - 葉"}},
        {3, 4, {"前", "      - 葉"}},
        {1, 1, {"前", "", "### 題", "", "  - 子", ""}},
        {1, 3, {"前", "    - **題**", "      - 子"}},
    };
    for (const auto& c : cases) {
        QStringList lines{QStringLiteral("前")};
        BoardExport::write(*board.node(uid(c.node)), board, c.depth, lines);
        EXPECT_EQ(lines, c.lines) << c.node << " at " << c.depth;
    }
}

} // namespace board_export_markdown_tests
