// SPDX-License-Identifier: GPL-3.0-or-later
// The text exports read by real readers: the Markdown by cmark-gfm (with its table
// extension), the CSV by Python's csv module, the JSON by the board file reader.

#include "ExportTestSupport.h"

#include "domain/board/BoardFile.h"
#include "domain/export/BoardExport.h"
#include "support/PeerProcess.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace export_peer_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// What cmark-gfm read, one line per heading, list item and table row; inline code and
// strong text keep their marks so that they show.
QStringList outline(const QByteArray& xml)
{
    QStringList lines;
    QXmlStreamReader reader(xml);
    int listDepth = 0;
    // Points at the string that text is being added to: the last entry of lines or of cells, or
    // null when text is to be ignored. Appending to a list may move its entries, so the pointer is
    // set again after each append that starts a new target.
    QString* current = nullptr;
    QStringList cells;
    const auto begin = [&](const QString& head) {
        lines.append(head);
        current = &lines.last();
    };
    while (!reader.atEnd()) {
        reader.readNext();
        const QStringView name = reader.name();
        if (reader.isStartElement()) {
            if (name == u"heading") {
                begin(QStringLiteral("h%1 ").arg(reader.attributes().value(QStringLiteral("level")).toString()));
            } else if (name == u"list") {
                ++listDepth;
            } else if (name == u"item") {
                // Indents two spaces for each list level below the first, so an item at listDepth
                // 3 starts with four spaces. The depth was raised at the enclosing list's start
                // tag.
                begin(QString(qsizetype(listDepth - 1) * 2, u' ') + QStringLiteral("- "));
            } else if (name == u"table_row" || name == u"table_header") {
                // The cells are emptied for the new row, and current must be reset with them,
                // since it may still point at a cell of the row before.
                cells.clear();
                current = nullptr;
            } else if (name == u"table_cell") {
                cells.append(QString());
                current = &cells.last();
            } else if (name == u"code_block") {
                // readElementText runs past the closing tag, so the block is complete at once and
                // current is cleared. The "code " prefix makes it visible when indented text was
                // taken for a code block.
                begin(QStringLiteral("code ") + reader.readElementText());
                current = nullptr;
            } else if (current && (name == u"text" || name == u"code")) {
                // name views the reader's current element, so the kind is noted before
                // readElementText moves the reader on.
                const bool code = name == u"code";
                *current += (code ? QStringLiteral("`") : QString()) + reader.readElementText() +
                            (code ? QStringLiteral("`") : QString());
            } else if (current && name == u"strong") {
                *current += QStringLiteral("**");
            } else if (current && name == u"softbreak") {
                *current += u' ';
            }
        } else if (reader.isEndElement()) {
            // Ending a paragraph clears current, so only the first paragraph of an item is kept. A
            // table row is added to lines only here, once its cells are complete.
            if (name == u"list")
                --listDepth;
            else if (name == u"strong" && current)
                *current += QStringLiteral("**");
            else if (name == u"heading" || name == u"paragraph")
                current = nullptr;
            else if (name == u"table_row" || name == u"table_header")
                lines.append(QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |"));
        }
    }
    // A parse error also ends the loop, so it is checked afterwards. This has to be EXPECT,
    // because the ASSERT macros return without a value and cannot be used in a function that
    // returns a list.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return lines;
}

} // namespace

TEST(ExportPeers, MarkdownReadsAsWritten)
{
    // Two notes lie in the frame and one outside it. The frame becomes a heading with its notes as
    // items, and the loose note follows them.
    Board trip = makeBoard({
        frameNode(1, "Days", {0, 0, 300, 300}),
        note(2, "Pack", {0, 40, 100, 50}, uid(1)),
        note(3, "Book hotel", {0, 120, 100, 50}, uid(1)),
        note(4, "Budget", {0, 400, 100, 50}),
    });
    trip.name = QStringLiteral("Trip");
    // The edge adds a closing section that names both ends and puts the label in brackets. The
    // mixed board has no edges and gets no such section.
    BoardEdge first = makeEdge(uid(10), uid(2), uid(3));
    first.label = QStringLiteral("first");
    trip.edges = {first};

    // Nested frames go one heading level deeper. The table holds pipes inside cells, which must be
    // escaped to come back as "A|B" and not as two cells, and a line break, which comes back as a
    // space because a table row is a single line.
    QList<BoardNode> nodes = {
        frameNode(1, "外側", {0, 0, 800, 800}),
        frameNode(2, "内側", {0, 10, 700, 700}, uid(1)),
        note(3, "二段目の付箋", {0, 20, 100, 50}, uid(2)),
        tableNode(4, R"([["Name", "Qty", "備考"], ["A|B", "2", "x\ny"], ["|", "", "|a|"]])", {0, 900, 200, 50}),
        entityNode(5, "users", R"(["id int pk", "email text?", "team_id int fk"])", {0, 1000, 200, 100}),
        withProps(makeNode(uid(6), NodeKind::fileCard, {}, {0, 1200, 10, 10}),
                  {{QStringLiteral("path"), QStringLiteral("docs/設計.md")}}),
    };
    // The card expands to several nodes but reads as one bold item, with the subtitle after a dash
    // and each line of "items" as a nested item.
    nodes += card(7, {{QStringLiteral("title"), QStringLiteral("カード")}, {QStringLiteral("subtitle"), QStringLiteral("補足")},
                      {QStringLiteral("items"), QStringLiteral("一つ目\n二つ目")}},
                  {0, 1300});
    Board mixed = makeBoard(nodes);
    mixed.name = QStringLiteral("混在");

    const struct {
        const char* name;
        Board board;
        QStringList outline;
    } cases[] = {
        {"trip", trip,
         {"h1 Trip", "h2 Days", "- Pack", "- Book hotel", "- Budget", "h2 つながり", "- Pack → Book hotel（first）"}},
        {"mixed", mixed,
         {"h1 混在", "h2 外側", "h3 内側", "- 二段目の付箋", "| Name | Qty | 備考 |", "| A|B | 2 | x y |", "| | |  | |a| |",
          "- **users**", "  - `id` int (PK)", "  - `email` text?", "  - `team_id` int (FK)", "- `docs/設計.md`",
          "- **カード** — 補足", "  - 一つ目", "  - 二つ目"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table extension has to be switched on by name; without it the rows would be read as
        // paragraph text. The XML output gives outline the structure the reader saw, not just the
        // characters.
        const PeerOutput output = runPeer(QStringLiteral("cmark-gfm"),
                                          {QStringLiteral("-e"), QStringLiteral("table"), QStringLiteral("-t"),
                                           QStringLiteral("xml")},
                                          BoardExport::markdown(c.board).toUtf8());
        ASSERT_TRUE(output.ok) << output.failure.toStdString();
        EXPECT_EQ(outline(output.out).join(u'\n').toStdString(), c.outline.join(u'\n').toStdString());
    }
}

// Frames nested three to six deep: below the headings every level still reads as a list
// item, none as code.
TEST(ExportPeers, MarkdownDeepFramesReadAsNestedLists)
{
    // The outline for the deepest board; shallower boards expect a prefix of it. Frames F1 to F3
    // are headings h2 to h4, and from F4 on they are bold items, each two spaces further in.
    const QStringList full = {"h1 深さ", "h2 F1", "- n1", "h3 F2", "- n2", "h4 F3", "- n3", "- **F4**", "  - n4",
                              "  - **F5**", "    - n5", "    - **F6**", "      - n6"};
    // Indexed by depth, so the entries for 0 to 2 only fill the places before the first depth
    // used. Depth 3 takes 7 lines, the title plus a frame and a note per level, and each further
    // level adds two.
    const qsizetype linesUpTo[] = {0, 0, 0, 7, 9, 11, 13};
    for (unsigned deepest = 3; deepest <= 6; ++deepest) {
        SCOPED_TRACE(deepest);
        QList<BoardNode> nodes;
        for (unsigned k = 1; k <= deepest; ++k) {
            const std::optional<QUuid> parent = k > 1 ? std::optional<QUuid>(uid(k - 1)) : std::nullopt;
            // Each frame starts 100 lower than its parent and is 100 shorter, so they all end at
            // 2000 and lie inside one another. The note sits 10 below its frame's top, above the
            // next frame, which puts it before that frame in the outline.
            nodes.append(frameNode(k, QStringLiteral("F%1").arg(k),
                                   {0, 100.0 * k, 1000, 2000 - 100.0 * k}, parent));
            nodes.append(note(100 + k, QStringLiteral("n%1").arg(k), {10, 100.0 * k + 10, 50, 20},
                              uid(k)));
        }
        Board board = makeBoard(nodes);
        board.name = QStringLiteral("深さ");
        const PeerOutput output = runPeer(QStringLiteral("cmark-gfm"),
                                          {QStringLiteral("-e"), QStringLiteral("table"), QStringLiteral("-t"),
                                           QStringLiteral("xml")},
                                          BoardExport::markdown(board).toUtf8());
        ASSERT_TRUE(output.ok) << output.failure.toStdString();
        EXPECT_EQ(outline(output.out).join(u'\n').toStdString(), full.first(linesUpTo[deepest]).join(u'\n').toStdString());
    }
}

// Python's csv module, reading the file as the export sheet writes it (byte-order mark
// first), gets every row back: Japanese, commas, quotes and every kind of line break.
TEST(ExportPeers, CSVReadsBackInPython)
{
    // Each text is something a CSV reader could split, trim or change. "=1+2" must come back
    // exactly as it is, with nothing put in front.
    const QStringList texts = {
        QStringLiteral("日本語の付箋"),     QStringLiteral("a, b, c"),         QStringLiteral("say \"hi\""),
        QStringLiteral("行1\n行2"),         QStringLiteral("crlf\r\nline"),    QStringLiteral("cr\ronly"),
        QStringLiteral("  spaced  "),       QStringLiteral("\"\""),            QStringLiteral("=1+2"),
        QStringLiteral("tab\there"),
    };
    QList<BoardNode> nodes;
    // Starts with the header row; the loop and the blocks after it add rows in step with nodes, so
    // both lists must change together. The frame gets no row of its own: its title, which has a
    // comma and quotes, shows up only in the rows of its notes.
    QList<QStringList> expected = {{"種類", "文字", "フレーム", "色", "作った人"}};
    nodes.append(frameNode(1, "枠, \"題\"", {0, 5000, 100, 100}));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        nodes.append(note(unsigned(i + 10), texts[i], {0, 100.0 * double(i), 10, 10}, uid(1)));
        expected.append({"付箋", texts[i], "枠, \"題\"", "yellow", "佐藤"});
    }
    // A table becomes one row with its cells joined by " / ". The empty middle cell still counts,
    // which leaves two separators in a row.
    nodes.append(tableNode(2, R"([["x,y", "", "\"z\""]])", {0, 2000, 10, 10}));
    expected.append({"表", "x,y /  / \"z\"", "", "", "佐藤"});
    // The card's parts share one row, with title and subtitle on separate lines of the same cell.
    nodes += card(3, {{QStringLiteral("title"), QStringLiteral("題")}, {QStringLiteral("subtitle"), QStringLiteral("副, 題")}},
                  {0, 3000});
    expected.append({"カード", "題\n副, 題", "", "", "佐藤"});

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("board.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The mark goes in as raw bytes before the UTF-8 text. The file must be closed before Python
    // starts, or part of the text could still be in the write buffer.
    file.write("\xEF\xBB\xBF" + BoardExport::csv(makeBoard(nodes)).toUtf8());
    file.close();

    // utf-8-sig removes the byte-order mark, which would otherwise stick to the first header cell.
    // newline='' stops Python from turning "\r\n" and "\r" into "\n", so the line breaks are
    // compared as written. The rows return as JSON, which keeps such characters intact on the way
    // back.
    const PeerOutput output = runPeer(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import csv, json, sys\n"
                        "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                        "    json.dump(list(csv.reader(f)), sys.stdout)\n"),
         path});
    ASSERT_TRUE(output.ok) << output.failure.toStdString();
    QList<QStringList> rows;
    // Output that is not a JSON array gives no rows here, and the comparison below then fails.
    for (const QJsonValue& row : QJsonDocument::fromJson(output.out).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells.append(cell.toString());
        rows.append(cells);
    }
    EXPECT_EQ(rows, expected);
}

TEST(ExportPeers, JSONReadsBackEqual)
{
    // Sets values on nodes, an edge, a comment and the board itself, so that a field lost in
    // writing or reading shows up as a difference.
    Board board = makeBoard({frameNode(1, "外"), note(2, "中", {}, uid(1)),
                             entityNode(3, "users", R"(["id int pk"])"), entityNode(4, "teams", R"(["id int pk"])")});
    BoardEdge relation = makeEdge(uid(10), uid(3), uid(4));
    relation.fromColumn = QStringLiteral("team_id");
    relation.fromEnd = Cardinality::zeroOrMany;
    relation.toEnd = Cardinality::one;
    relation.label = QStringLiteral("所属");
    board.edges = {relation};
    // The comment has a position and is also tied to node 2, so both have to survive the round
    // trip.
    BoardComment thread = BoardComment::create({10, 20}, {BoardComment::Message::create(Author::human(QStringLiteral("佐藤")), QStringLiteral("確認"))}, uid(2));
    thread.intent = CommentIntent::task;
    board.comments = {thread};
    board.version = 7;

    const auto data = BoardExport::json(board);
    ASSERT_TRUE(data.hasValue());
    const auto read = readBoard(*data);
    ASSERT_TRUE(read.hasValue());
    // Compares whole boards, not chosen fields. The expected side goes through
    // withWholeSecondDates first, so dates are compared in the form that helper gives them.
    EXPECT_EQ(*read, withWholeSecondDates(board));
}

} // namespace export_peer_tests
