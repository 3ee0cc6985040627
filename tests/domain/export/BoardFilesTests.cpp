// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/export/BoardFiles.h"

#include "domain/board/Board.h"
#include "domain/export/BoardExport.h"
#include "domain/export/ExportTestSupport.h"

#include <gtest/gtest.h>

namespace wexly::test {
namespace board_files_tests {

using namespace BoardFiles;

const QString root = QStringLiteral("/p");

// Sources as the project model answers them: these relative paths exist inside the project.
Sources existing(QStringList paths)
{
    // Captures the list by value, since the returned function is called after existing() has
    // ended.
    return [paths](const QString& relative) -> std::optional<QString> {
        // Absolute paths, home paths and any ".." step are refused before the list is looked at.
        // The path is split at slashes, so only a whole part equal to ".." counts, not a name that
        // merely contains two dots.
        if (relative.startsWith(u'/') || relative.startsWith(u'~') || relative.split(u'/').contains(QStringLiteral("..")))
            return std::nullopt;
        if (!paths.contains(relative))
            return std::nullopt;
        return root + u'/' + relative;
    };
}
// The two extremes of the drawing rule: every node can be drawn, or none can, as for nodes that
// are not on the shown board.
const CanDraw everything = [](const QUuid&) { return true; };
const CanDraw nothing = [](const QUuid&) { return false; };

// By default everything can be drawn and no source file exists, so a test names only what it
// depends on.
Plan planOf(const Board& board, QList<QUuid> ids, const CanDraw& canDraw = everything, const Sources& sources = existing({}))
{
    return plan(ids, board, sources, canDraw);
}

QStringList names(const Plan& plan)
{
    QStringList out;
    for (const Item& item : plan.items)
        out.append(name(item));
    return out;
}

// Only for items that hold data: std::get throws for a copy, a PDF or a PNG, which fails the test.
QString text(const Item& item) { return QString::fromUtf8(std::get<Data>(item).bytes); }

// A slide is a frame with the "slide" property; the default frame of 960 by 540 has the same 16:9
// shape.
BoardNode slideNode(unsigned id, const QString& title, std::optional<QUuid> parent = {}, Rect frame = {0, 0, 960, 540})
{
    BoardNode node = frameNode(id, title, frame, parent);
    node.props.insert(QStringLiteral("slide"), QStringLiteral("16:9"));
    return node;
}
// A deck is a frame with "deck" set to true. Its width of 3000 has room for three slides side by
// side, and tests that need several decks move the frame afterwards.
BoardNode deckNode(unsigned id, const QString& title)
{
    BoardNode node = frameNode(id, title, {0, 0, 3000, 700});
    node.props.insert(QStringLiteral("deck"), true);
    return node;
}
// Each node stands 400 points further right per id and is 300 wide, so nodes made here lie in one
// row without overlap and their reading order is the order of their ids. The alt property is set
// only when given, because a missing alt and an empty one are treated differently.
BoardNode fileNode(unsigned id, NodeKind kind, const QString& path, std::optional<QString> alt = {})
{
    BoardNode node = makeNode(uid(id), kind, {}, {double(id) * 400, 0, 300, 180});
    node.props.insert(QStringLiteral("path"), path);
    if (alt)
        node.props.insert(QStringLiteral("alt"), *alt);
    return node;
}

TEST(BoardFilesNames, CleanFileNamesFromTheFirstLine)
{
    // The 40th character is the space. The name is cut to 40 characters and then trimmed, which
    // leaves the 39 that the case below expects.
    const QString fifty = QStringLiteral("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよら ") + QStringLiteral("りるれろわをんアイウ");
    ASSERT_EQ(fifty.size(), 50);
    // Leading Markdown marks go, "/" and ":" become "-", and control and text-direction characters
    // vanish, while "*" and "?" inside a name stay. Empty lines before the first text are skipped,
    // but a first line of only spaces leads to the fallback, as does a name made of nothing but
    // dots and spaces. An empty extension adds no dot.
    struct Case {
        QString text, ext, fallback, expected;
    } cases[] = {
        {QStringLiteral("# 議事録\n- 決定\n- 宿題"), QStringLiteral("md"), QStringLiteral("メモ"), QStringLiteral("議事録.md")},
        {QStringLiteral("Q1/Q2: 売上"), QStringLiteral("csv"), QStringLiteral("表"), QStringLiteral("Q1-Q2- 売上.csv")},
        {QString(), QStringLiteral("csv"), QStringLiteral("表"), QStringLiteral("表.csv")},
        {fifty, QStringLiteral("md"), QStringLiteral("メモ"), fifty.left(39) + QStringLiteral(".md")},
        {QStringLiteral(" . .. . "), QStringLiteral("pdf"), QStringLiteral("資料"), QStringLiteral("資料.pdf")},
        {QStringLiteral("...."), QString(), QStringLiteral("メモ"), QStringLiteral("メモ")},
        {QStringLiteral("   \n本文"), QStringLiteral("md"), QStringLiteral("メモ"), QStringLiteral("メモ.md")},
        {QStringLiteral("\n\r\n\u2028見出し\n次"), QStringLiteral("md"), QStringLiteral("メモ"), QStringLiteral("見出し.md")},
        {QStringLiteral("a*b?c"), QStringLiteral("png"), QStringLiteral("グラフ"), QStringLiteral("a*b?c.png")},
        {QStringLiteral("> • *-# 箇条"), QStringLiteral("md"), QStringLiteral("メモ"), QStringLiteral("箇条.md")},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b\u0007c\u202Egpj.exe"), QString(), QStringLiteral("x"),
         QStringLiteral("abcgpj.exe")},
        {QStringLiteral("..hidden.."), QStringLiteral("md"), QStringLiteral("メモ"), QStringLiteral("hidden.md")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileName(c.text, c.ext, c.fallback), c.expected) << c.text.toStdString();
}

TEST(BoardFilesNames, NamesFitTheFileSystemAtACharacterBoundary)
{
    // 40 characters of four bytes each would be 160 bytes; one character of many combining
    // marks is one character however long.
    const QString emoji = QString(40, QChar(0)).replace(QChar(0), QStringLiteral("😀"));
    // Each of these characters takes two UTF-16 units in a QString, so 40 characters are 80 units.
    // At 160 bytes plus the extension all of them fit.
    EXPECT_EQ(fileName(emoji, QStringLiteral("md"), QStringLiteral("メモ")), emoji.left(80) + QStringLiteral(".md"));
    QString marks = QStringLiteral("a");
    for (int i = 0; i < 300; ++i)
        marks.append(QChar(0x0301));
    // One letter with 300 marks of two bytes each is 601 bytes. It is a single character that
    // cannot be cut, so nothing of it is left and the fallback is used.
    EXPECT_EQ(fileName(marks, QStringLiteral("md"), QStringLiteral("メモ")), QStringLiteral("メモ.md"));
    const QString mixed = QStringLiteral("x") + marks + QStringLiteral("y");
    // The 20 kana take 60 bytes and "x" one more. The next character, "a" with its 300 marks, does
    // not fit, so the name ends before it; the "y" behind it is dropped too, though it would fit.
    const QString name = fileName(QString(20, u'あ') + mixed, QStringLiteral("md"), QStringLiteral("メモ"));
    EXPECT_LE(name.toUtf8().size(), 255);
    EXPECT_EQ(name, QString(20, u'あ') + QStringLiteral("x.md"));
}

TEST(BoardFilesCSV, QuotesOnlyWhatNeedsIt)
{
    // A comma, a quote, a line feed or a carriage return makes a field quoted, and quotes inside
    // are doubled. The rows differ in length, and the writer neither pads nor cuts them.
    const QByteArray bytes = csv({{QStringLiteral("a,b"), QStringLiteral("say \"hi\""), QStringLiteral("plain")},
                                  {QStringLiteral("line\nbreak"), QStringLiteral("cr\r"), QStringLiteral("=1+2")},
                                  {QString(), QStringLiteral("crlf\r\n")}});
    // The three leading bytes are the UTF-8 byte order mark, which comes even when there are no
    // rows.
    EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBF\"a,b\",\"say \"\"hi\"\"\",plain\r\n"
                                "\"line\nbreak\",\"cr\r\",=1+2\r\n"
                                ",\"crlf\r\n\"\r\n"));
    EXPECT_EQ(csv({}), QByteArray("\xEF\xBB\xBF"));
}

TEST(BoardFilesPlan, MarkdownFromNotesAndFrames)
{
    const BoardNode frame = frameNode(1, QStringLiteral("議題"));
    Board board = makeBoard({frame, note(2, QStringLiteral("一"), {10, 10, 100, 80}, frame.id),
                             note(3, QStringLiteral("二"), {150, 10, 100, 80}, frame.id),
                             note(4, QStringLiteral("三"), {10, 150, 100, 80}, frame.id),
                             note(5, QStringLiteral("# 議事録\n- 決定\n- 宿題\n\n"), {600, 0, 100, 80}),
                             note(6, QStringLiteral("  \n "), {800, 0, 100, 80}),
                             note(7, QStringLiteral("別"), {1000, 0, 100, 80}), frameNode(8, QString(), {0, 600, 400, 300}),
                             frameNode(9, QStringLiteral("空"), {600, 600, 100, 100}),
                             note(10, QStringLiteral("中"), {10, 610, 100, 80}, uid(8))});
    // The group has a title, "囲み", but its role keeps that title from being used as a file name.
    BoardNode group = frameNode(11, QStringLiteral("囲み"), {2000, 0, 400, 300});
    group.props.insert(QStringLiteral("role"), QStringLiteral("group"));
    board.nodes.append(group);
    board.nodes.append(note(12, QStringLiteral("組"), {2010, 10, 100, 80}, group.id));

    // The frame is taken with its notes; the note inside is not taken again.
    Plan p = planOf(board, {frame.id, uid(2)});
    ASSERT_EQ(names(p), QStringList{QStringLiteral("議題.md")});
    // The expected text comes from a board that holds only the frame's children and bears the
    // frame's title as its name, so the title is the heading of the document and not a section
    // inside it.
    Board scoped = BoardExport::scope(board, IdSet{uid(2), uid(3), uid(4)});
    scoped.name = QStringLiteral("議題");
    EXPECT_EQ(text(p.items[0]), BoardExport::markdown(scoped));

    p = planOf(board, {uid(5)});
    ASSERT_EQ(names(p), QStringList{QStringLiteral("議事録.md")});
    // A single note is written as its own text without a board heading, and the two line ends at
    // its end become one.
    EXPECT_EQ(text(p.items[0]), QStringLiteral("# 議事録\n- 決定\n- 宿題\n"));

    EXPECT_EQ(planOf(board, {uid(6)}), Plan{}) << "a blank note";
    EXPECT_EQ(planOf(board, {uid(9)}), Plan{}) << "a frame without children";
    // A frame without a title still makes a file when it has a child, under the word for its kind.
    EXPECT_EQ(names(planOf(board, {uid(8)})), QStringList{QStringLiteral("フレーム.md")});
    EXPECT_EQ(names(planOf(board, {group.id})), QStringList{QStringLiteral("ボード.md")}) << "a group takes the board's name";

    // Two notes chosen together share one file, which is named after neither of them.
    p = planOf(board, {uid(7), uid(5)});
    ASSERT_EQ(names(p), QStringList{QStringLiteral("ボード.md")});
    EXPECT_TRUE(text(p.items[0]).contains(QStringLiteral("別")));
    EXPECT_TRUE(text(p.items[0]).contains(QStringLiteral("議事録")));
}

TEST(BoardFilesPlan, PresetPartsAreNeverTaken)
{
    Board board = makeBoard(card(1, JSONObject{{QStringLiteral("title"), QStringLiteral("カード")}}));
    QList<QUuid> parts;
    for (const BoardNode& node : board.nodes)
        if (node.isPresetPart())
            parts.append(node.id);
    // Without this the next check would also pass for an empty selection.
    ASSERT_FALSE(parts.isEmpty());
    EXPECT_EQ(planOf(board, parts), Plan{});
}

TEST(BoardFilesPlan, TablesAndDatabasesBecomeCSV)
{
    BoardNode sales = tableNode(1, R"([["月","売上"],["1,2月","\"多\""]])");
    sales.props.insert(QStringLiteral("title"), QStringLiteral("Q1/Q2: 売上"));
    BoardNode untitled = tableNode(2, R"([["a"]])", {300, 0, 200, 100});
    BoardNode empty = tableNode(3, "[]", {600, 0, 200, 100});
    // Has the same title as the first table, to show that the plan leaves equal names as they are.
    BoardNode twin = tableNode(4, R"([["b"]])", {900, 0, 200, 100});
    twin.props.insert(QStringLiteral("title"), QStringLiteral("Q1/Q2: 売上"));

    DatabaseField text = DatabaseField::create(QStringLiteral("名前"), DatabaseField::Kind::text);
    DatabaseField state = DatabaseField::create(QStringLiteral("状態"), DatabaseField::Kind::select,
                                                {DatabaseOption::create(QStringLiteral("済"))});
    // The second record points to an option that its field does not have, which must give an empty
    // cell and not the raw id.
    BoardDatabase database = BoardDatabase::create(
        QStringLiteral("課題"), Author::human(QStringLiteral("佐藤")), {text, state},
        {DatabaseRecord::create(QStringLiteral("t"), {{text.id, QStringLiteral("A")}, {state.id, state.options[0].id}}),
         DatabaseRecord::create(QStringLiteral("u"), {{text.id, QStringLiteral("B")}, {state.id, QStringLiteral("gone")}})});
    BoardNode db = makeNode(uid(5), NodeKind::database, {}, {0, 300, 400, 200});
    // The id is written in upper case, so finding the database must not depend on the case of the
    // text.
    db.props.insert(QStringLiteral("database_id"), database.id.toString(QUuid::WithoutBraces).toUpper());
    BoardNode lost = makeNode(uid(6), NodeKind::database, {}, {500, 300, 400, 200});
    lost.props.insert(QStringLiteral("database_id"), uid(99).toString(QUuid::WithoutBraces));
    Board board = makeBoard({sales, untitled, empty, twin, db, lost});
    board.databases = {database};

    const Plan p = planOf(board, {uid(1), uid(2), uid(3), uid(4), uid(5), uid(6)});
    EXPECT_EQ(names(p), (QStringList{QStringLiteral("Q1-Q2- 売上.csv"), QStringLiteral("表.csv"),
                                     QStringLiteral("Q1-Q2- 売上.csv"), QStringLiteral("課題.csv")}))
        << "no file for the empty table nor the lost database, and two tables keep one name";
    // A lost database is not a missing source: that list holds only files that could not be found
    // for cards and images.
    EXPECT_TRUE(p.missing.isEmpty());
    EXPECT_EQ(std::get<Data>(p.items[0]).bytes, csv({{QStringLiteral("月"), QStringLiteral("売上")},
                                                     {QStringLiteral("1,2月"), QStringLiteral("\"多\"")}}));
    // The field names form the first row, and a select cell shows the name of its option, "済", in
    // place of the stored id.
    EXPECT_EQ(std::get<Data>(p.items[3]).bytes,
              csv({{QStringLiteral("名前"), QStringLiteral("状態")}, {QStringLiteral("A"), QStringLiteral("済")},
                   {QStringLiteral("B"), QString()}}));
}

TEST(BoardFilesPlan, CardsAndImagesCopyTheirSources)
{
    const Board board = makeBoard({fileNode(1, NodeKind::fileCard, QStringLiteral("../secret")),
                                   fileNode(2, NodeKind::fileCard, QStringLiteral("/etc/passwd")),
                                   fileNode(3, NodeKind::fileCard, QStringLiteral("~/notes")),
                                   fileNode(4, NodeKind::fileCard, QStringLiteral("docs/deleted.md")),
                                   fileNode(5, NodeKind::fileCard, QString()),
                                   fileNode(6, NodeKind::fileCard, QStringLiteral("./.")),
                                   fileNode(7, NodeKind::image, QStringLiteral("assets/a1b2.png"), QStringLiteral("ロゴ")),
                                   fileNode(8, NodeKind::image, QStringLiteral("assets/a1b2.png")),
                                   fileNode(9, NodeKind::image, QStringLiteral("assets/a1b2.png"), QStringLiteral("..")),
                                   fileNode(10, NodeKind::image, QStringLiteral("gone.png"), QString()),
                                   fileNode(11, NodeKind::fileCard, QStringLiteral("docs"))});
    QList<QUuid> ids;
    for (const BoardNode& node : board.nodes)
        ids.append(node.id);
    // Only these two paths exist, so every other node must end up in the missing list.
    const Plan p = planOf(board, ids, everything, existing({QStringLiteral("assets/a1b2.png"), QStringLiteral("docs")}));
    // The alt text names the copy and the source lends its extension: "ロゴ" and a1b2.png give
    // "ロゴ.png". Without an alt, or with "..", of which cleaning leaves nothing, the source's own
    // file name is used.
    EXPECT_EQ(p.items, (QList<Item>{Copy{QStringLiteral("/p/assets/a1b2.png"), QStringLiteral("ロゴ.png")},
                                    Copy{QStringLiteral("/p/assets/a1b2.png"), QStringLiteral("a1b2.png")},
                                    Copy{QStringLiteral("/p/assets/a1b2.png"), QStringLiteral("a1b2.png")},
                                    Copy{QStringLiteral("/p/docs"), QStringLiteral("docs")}}));
    // Missing sources keep the reading order and are listed as the node gives them. A card is
    // listed by its path, but the image gone.png by its alt, which is why the last entry is empty.
    EXPECT_EQ(p.missing, (QStringList{QStringLiteral("../secret"), QStringLiteral("/etc/passwd"), QStringLiteral("~/notes"),
                                      QStringLiteral("docs/deleted.md"), QString(), QStringLiteral("./."), QString()}));
}

TEST(BoardFilesPlan, DecksSlidesAndChartsAreDrawnOnlyFromTheShownBoard)
{
    BoardNode deck = deckNode(1, QStringLiteral("説明会"));
    BoardNode untitledDeck = deckNode(2, QString());
    untitledDeck.frame = {0, 1000, 3000, 700};
    BoardNode bare = deckNode(3, QStringLiteral("空の束"));
    bare.frame = {0, 2000, 400, 300};
    BoardNode chart = makeNode(uid(4), NodeKind::chart, {}, {4000, 0, 400, 300});
    // The slides are added as 13, 11, 12 while their positions run 11, 12, 13, so the order of the
    // pages must come from position.
    Board board = makeBoard({deck, untitledDeck, bare, chart,
                             slideNode(13, QStringLiteral("三"), deck.id, {2000, 50, 960, 540}),
                             slideNode(11, QStringLiteral("一"), deck.id, {0, 50, 960, 540}),
                             slideNode(12, QStringLiteral("二"), deck.id, {1000, 50, 960, 540}),
                             slideNode(21, QString(), untitledDeck.id, {0, 1050, 960, 540}),
                             slideNode(30, QStringLiteral("単独"), {}, {0, 3000, 960, 540}),
                             note(31, QStringLiteral("束に一言"), {10, 2010, 100, 80}, bare.id)});

    Plan p = planOf(board, {deck.id, untitledDeck.id, uid(30), chart.id});
    // Items follow the reading order of the chosen nodes, not the order of their kinds: the chart
    // stands level with the first deck and so comes before the second deck. Untitled nodes take a
    // word for their kind, "グラフ" or "資料".
    EXPECT_EQ(p.items, (QList<Item>{PDF{{uid(11), uid(12), uid(13)}, deck.id, QStringLiteral("説明会.pdf")},
                                    PNG{chart.id, QStringLiteral("グラフ.png")},
                                    PDF{{uid(21)}, untitledDeck.id, QStringLiteral("資料.pdf")},
                                    PDF{{uid(30)}, std::nullopt, QStringLiteral("単独.pdf")}}))
        << "the deck's slides in deck order; a slide outside any deck has none";

    EXPECT_EQ(names(planOf(board, {uid(12)})), QStringList{QStringLiteral("二.pdf")});
    // A slide chosen alone gives a file with its own name, but the item still records the deck it
    // belongs to.
    EXPECT_EQ(std::get<PDF>(planOf(board, {uid(12)}).items[0]).deck, deck.id);

    // A deck without slides goes to the Markdown file.
    EXPECT_EQ(names(planOf(board, {bare.id})), QStringList{QStringLiteral("空の束.md")});

    // Pasted from another board: nothing can be drawn, so all of it is Markdown.
    p = planOf(board, {deck.id, uid(30), chart.id}, nothing);
    ASSERT_EQ(names(p), QStringList{QStringLiteral("ボード.md")});
    // The item is finished text, so it can be written even though nothing on the board can be
    // drawn.
    EXPECT_FALSE(needsDrawing(p.items[0]));
}

TEST(BoardFilesPlan, MarkdownComesFirstThenReadingOrder)
{
    const Board board = makeBoard({tableNode(1, R"([["x"]])", {0, 500, 200, 100}), note(2, QStringLiteral("メモ1"), {0, 0, 100, 80}),
                                   fileNode(3, NodeKind::fileCard, QStringLiteral("a.md")), tableNode(4, R"([["y"]])", {0, 0, 200, 100})});
    // The ids are passed out of reading order, and 77 names no node and is skipped. After the
    // Markdown file come table 4 at the left of the top row, the file card further right at 1200,
    // and table 1 at 500 points down.
    const Plan p = planOf(board, {uid(1), uid(2), uid(3), uid(4), uid(77)}, everything, existing({QStringLiteral("a.md")}));
    ASSERT_EQ(p.items.size(), 4);
    EXPECT_EQ(name(p.items[0]), QStringLiteral("メモ1.md"));
    EXPECT_EQ(std::get<Data>(p.items[1]).bytes, csv({{QStringLiteral("y")}}));
    EXPECT_EQ(p.items[2], Item(Copy{QStringLiteral("/p/a.md"), QStringLiteral("a.md")}));
    EXPECT_EQ(std::get<Data>(p.items[3]).bytes, csv({{QStringLiteral("x")}}));
}

TEST(BoardFilesPlan, ParentLoopsAndDeepNestingEnd)
{
    // Two frames that contain each other, and a chain 100 deep whose top is chosen.
    BoardNode a = frameNode(1, QStringLiteral("A"));
    BoardNode b = frameNode(2, QStringLiteral("B"));
    // The parents are set after both nodes exist, which closes the loop: A lies in B and B in A.
    a.parent = b.id;
    b.parent = a.id;
    QList<BoardNode> nodes{a, b};
    // Frame 100 has no parent and each later one lies in the frame before it, down to 199, which
    // holds note 500.
    for (unsigned i = 0; i < 100; ++i)
        nodes.append(frameNode(100 + i, QStringLiteral("F%1").arg(i), {0, 0, 400, 300}, i ? std::optional(uid(99 + i)) : std::nullopt));
    nodes.append(note(500, QStringLiteral("底"), {0, 0, 100, 80}, uid(199)));
    nodes.append(note(3, QStringLiteral("輪の中"), {0, 0, 100, 80}, a.id));
    const Board board = makeBoard(nodes);
    // The walk from the note meets B, which is chosen; the walk from B comes back to B and
    // ends. B's export holds no node without a parent, so it makes no file.
    Plan p = planOf(board, {b.id, uid(3)});
    EXPECT_EQ(p, Plan{});
    // Frames A and B are not chosen here, so the loop above the note does not keep it from being
    // taken on its own.
    EXPECT_EQ(names(planOf(board, {uid(3)})), QStringList{QStringLiteral("輪の中.md")});
    // The chain's top is beyond the 64 levels the walk looks up, so the deep note is taken too.
    p = planOf(board, {uid(100), uid(500)});
    EXPECT_EQ(names(p), QStringList{QStringLiteral("ボード.md")});
    p = planOf(board, {uid(160), uid(500)});
    // From the note up to frame 160 there are 40 frames, within the 64 levels, so the note counts
    // as part of that frame and the file bears the frame's title, F60.
    EXPECT_EQ(names(p), QStringList{QStringLiteral("F60.md")});
}

} // namespace board_files_tests
} // namespace wexly::test
