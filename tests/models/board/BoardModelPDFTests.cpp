// SPDX-License-Identifier: GPL-3.0-or-later
#include "TempProjectSupport.h"

#include "models/board/BoardModelDrops.h"
#include "models/board/BoardModelPDF.h"
#include "services/tools/BoardTools.h"

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_modelpdf_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// Somebody other than the person, so a step credited to the wrong author shows up.
const Author importer = otherAgent;

// Direct children only, in board order, which the callers rely on as page order. The pointers lead
// into the board's own list, so they are good only until the board changes.
QList<const BoardNode*> children(const Board& b, const QUuid& parent)
{
    QList<const BoardNode*> out;
    for (const BoardNode& n : b.nodes)
        if (n.parent == parent)
            out.append(&n);
    return out;
}

} // namespace

TEST(BoardModelPDF, DecksPagesAndSinglePages)
{
    // The outcomes of one call: a deck holding slides, a frame holding page images, or a lone
    // image without a frame.
    enum class Shape { deck, pages, single };
    struct Case {
        const char* name;
        const char* file;
        PDFPlacement placement;
        bool byAgent;
        Shape shape;
        // Nodes inside the outer one; a single page has none because the image is itself the outer
        // node.
        int children;
        QString slideSize; // decks
        QStringList titles; // the first slides' titles, or the first images' alts
        std::optional<QString> notice;
    };
    // With auto, landscape pages decide: 2 of 3 make a deck, 2 of 4 don't. A single page becomes a
    // bare image for the person but a frame with one image for an agent. Both get at most 40
    // pages, yet only the person is told so by a notice; the agent case expects none.
    const QList<Case> cases{
        {"A4 portrait, auto", "a4-portrait.pdf", PDFPlacement::auto_, false, Shape::pages, 2, {},
         {QStringLiteral("a4-portrait.pdf 1 ページ"), QStringLiteral("a4-portrait.pdf 2 ページ")}, {}},
        {"A4 portrait as a deck", "a4-portrait.pdf", PDFPlacement::deck, false, Shape::deck, 2,
         QStringLiteral("a4-portrait"),
         {QStringLiteral("Quarterly report"), QStringLiteral("An indented title that runs on well past")}, {}},
        {"Letter landscape, auto", "letter-landscape.pdf", PDFPlacement::auto_, false, Shape::deck, 3,
         QStringLiteral("4:3"), {QStringLiteral("Slide 1"), QStringLiteral("Slide 2")}, {}},
        {"Letter landscape as pages", "letter-landscape.pdf", PDFPlacement::pages, true, Shape::pages, 3, {},
         {QStringLiteral("letter-landscape.pdf 1 ページ")}, {}},
        {"two of three landscape", "mixed-3.pdf", PDFPlacement::auto_, false, Shape::deck, 3, QStringLiteral("4:3"),
         {QStringLiteral("Wide")}, {}},
        {"two of four landscape", "mixed-4.pdf", PDFPlacement::auto_, false, Shape::pages, 4, {}, {}, {}},
        // Measured as shown: 782 x 555, nearest to 1191 x 842.
        {"page turned 90°", "rotated-90.pdf", PDFPlacement::auto_, false, Shape::deck, 1, QStringLiteral("a3-landscape"),
         {QStringLiteral("Turned page")}, {}},
        {"one page by the person", "one-page.pdf", PDFPlacement::auto_, false, Shape::single, 0, {},
         {QStringLiteral("one-page.pdf")}, {}},
        {"one page by an agent", "one-page.pdf", PDFPlacement::auto_, true, Shape::pages, 1, {},
         {QStringLiteral("one-page.pdf 1 ページ")}, {}},
        {"page without text", "no-text.pdf", PDFPlacement::deck, false, Shape::deck, 1, QStringLiteral("a4-portrait"),
         {QStringLiteral("スライド 1")}, {}},
        {"41 pages by the person", "pages-41.pdf", PDFPlacement::deck, false, Shape::deck, 40,
         QStringLiteral("a4-portrait"), {QStringLiteral("Page 1")},
         QStringLiteral("先頭 40 ページを置きました（全 41 ページ）")},
        {"41 pages by an agent", "pages-41.pdf", PDFPlacement::pages, true, Shape::pages, 40, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // Starts with one selected node, so that a changed selection can be told from one left
        // alone.
        TempProject p(board({node(9)}));
        p.model->select(QList<QUuid>{id(9)});
        const std::optional<Author> author = c.byAgent ? std::optional(importer) : std::nullopt;
        const std::optional<QUuid> made = placePDF(*p.model, pdf(c.file), Point{0, 0}, c.placement, author);
        ASSERT_TRUE(made) << c.name;
        const Board& b = p.model->board();
        const BoardNode& top = *b.node(*made);
        EXPECT_EQ(top.parent, std::nullopt) << c.name;
        const QList<const BoardNode*> inner = children(b, *made);
        EXPECT_EQ(inner.size(), c.children) << c.name;
        // Node 9, the outer node and its children: 41 pages as a deck give 2 + 40 = 42.
        EXPECT_EQ(b.nodes.size(), 2 + c.children) << c.name;
        // One step, made for whoever asked.
        ASSERT_EQ(p.model->activities().size(), 1) << c.name;
        EXPECT_EQ(p.model->activities().first().author, author.value_or(person)) << c.name;
        EXPECT_EQ(top.author, author.value_or(person)) << c.name;
        // An agent's import leaves the person's selection as it was.
        EXPECT_EQ(p.model->selection(), c.byAgent ? QList<QUuid>{id(9)} : QList<QUuid>{*made}) << c.name;
        EXPECT_EQ(p.model->notice(), c.notice) << c.name;
        // Copied in once, under its digest.
        EXPECT_EQ(p.assets().size(), 1) << c.name;
        const QString path = p.assets().value(0);

        QStringList titles;
        switch (c.shape) {
        case Shape::deck:
            EXPECT_EQ(top.props.value(u"deck"), JSONValue(true)) << c.name;
            // A deck's title is the file name without its last four characters, so
            // "a4-portrait.pdf" becomes "a4-portrait". A page frame keeps the full name.
            EXPECT_EQ(top.stringProp(u"title"), QString::fromUtf8(c.file).chopped(4)) << c.name;
            EXPECT_EQ(p.summaries(), QStringList{QStringLiteral("PDF を資料にする")}) << c.name;
            for (qsizetype k = 0; k < inner.size(); ++k) {
                EXPECT_EQ(inner[k]->stringProp(u"slide"), c.slideSize) << c.name;
                EXPECT_EQ(inner[k]->stringProp(u"image"), path) << c.name;
                // Page numbers start at 1. Every slide names the same stored PDF, so this number
                // alone tells which page it shows.
                EXPECT_EQ(inner[k]->props.value(u"page"), JSONValue(int(k + 1))) << c.name;
                // Taken from the page's text where there is some; a page without text is named by
                // its number, as in "スライド 1".
                titles.append(inner[k]->stringProp(u"title").value_or(QString()));
            }
            break;
        case Shape::pages:
            EXPECT_EQ(top.stringProp(u"title"), QString::fromUtf8(c.file)) << c.name;
            EXPECT_EQ(top.props.value(u"files"), JSONValue(JSONArray{path})) << c.name;
            // The count includes the frame: two pages make "3 件を置く".
            EXPECT_EQ(p.summaries(), QStringList{QStringLiteral("%1 件を置く").arg(1 + c.children)}) << c.name;
            for (qsizetype k = 0; k < inner.size(); ++k) {
                EXPECT_EQ(inner[k]->kind, NodeKind::image) << c.name;
                EXPECT_EQ(inner[k]->path(), path) << c.name;
                EXPECT_EQ(inner[k]->props.value(u"page"), JSONValue(int(k + 1))) << c.name;
                EXPECT_EQ(inner[k]->frame.width(), 360) << c.name;
                titles.append(inner[k]->stringProp(u"alt").value_or(QString()));
            }
            break;
        case Shape::single:
            EXPECT_EQ(top.kind, NodeKind::image) << c.name;
            // Centred on the given point (0, 0): half of 360 is 180 and half of 509 is 254.5.
            EXPECT_EQ(top.frame, Rect(-180, -254.5, 360, 509)) << c.name;
            EXPECT_EQ(top.props.value(u"page"), JSONValue(1)) << c.name;
            titles.append(top.stringProp(u"alt").value_or(QString()));
            break;
        }
        // Only as many titles as the case lists are compared, so an empty list checks none.
        EXPECT_EQ(titles.mid(0, c.titles.size()), c.titles) << c.name;

        // One undo takes away the outer node with all its children and leaves node 9.
        p.model->undo();
        EXPECT_EQ(p.model->board().nodes.size(), 1) << c.name;
    }
}

// The two halves share a project; the second PDF's nodes are told from the deck's by their parent.
TEST(BoardModelPDF, GeometryOfDecksAndPageGrids)
{
    TempProject p;
    // Letter landscape: the nearest slide size is 4:3 (960 x 720). The deck's own layout then
    // lines the slides up inside it.
    const std::optional<QUuid> deck =
        placePDF(*p.model, pdf("letter-landscape.pdf"), Point{1000, 1000}, PDFPlacement::deck, std::nullopt);
    ASSERT_TRUE(deck);
    const Rect deckFrame = p.model->board().node(*deck)->frame;
    // The first slide, not the deck, is centred on the point. The deck's corner lies half a slide
    // and a 32 margin before it: 1000 - 480 - 32 = 488 and 1000 - 360 - 32 = 608.
    EXPECT_EQ(deckFrame.origin, (Point{1000 - 480 - 32, 1000 - 360 - 32}));
    double x = deckFrame.minX();
    for (const BoardNode* n : children(p.model->board(), *deck)) {
        EXPECT_EQ(n->frame.size, (Size{960, 720}));
        // `x` starts at the deck's left edge and then holds the right edge of the slide before, so
        // this asks for a left margin, for gaps and for page order all at once.
        EXPECT_GT(n->frame.minX(), x);
        EXPECT_TRUE(deckFrame.contains(n->frame));
        x = n->frame.maxX();
    }

    // 41 A4 pages: 40 images in 4 columns and 10 rows of 509.
    const std::optional<QUuid> grid =
        placePDF(*p.model, pdf("pages-41.pdf"), Point{0, 0}, PDFPlacement::pages, std::nullopt);
    ASSERT_TRUE(grid);
    // Four columns of 360, three gaps of 32 and a margin of 40 on both sides: 1440 + 96 + 80 =
    // 1616. The height is 5090 + 288 + 80 = 5458, which puts the corner at (-808, -2729).
    const double width = 4 * 360 + 80 + 3 * 32;
    const double height = 10 * 509 + 9 * 32 + 80;
    const Rect outer = p.model->board().node(*grid)->frame;
    EXPECT_EQ(outer, Rect(-width / 2, -height / 2, width, height));
    const QList<const BoardNode*> pages = children(p.model->board(), *grid);
    ASSERT_EQ(pages.size(), 40);
    EXPECT_EQ(pages[0]->frame, Rect(outer.minX() + 40, outer.minY() + 40, 360, 509));
    // A column step is 360 + 32 = 392. Page k lies in column k % 4 and row k / 4: page 3 ends the
    // first row, page 4 begins the second, and 39 = 9 * 4 + 3 is the last place of the tenth.
    EXPECT_EQ(pages[3]->frame.origin, (Point{outer.minX() + 40 + 3 * 392, outer.minY() + 40}));
    EXPECT_EQ(pages[4]->frame.origin, (Point{outer.minX() + 40, outer.minY() + 40 + 509 + 32}));
    EXPECT_EQ(pages[39]->frame.origin, (Point{outer.minX() + 40 + 3 * 392, outer.minY() + 40 + 9 * (509 + 32)}));
}

TEST(BoardModelPDF, InsideFilesStayOutsideFilesAreStoredOnce)
{
    TempProject p;
    TempProject::copy(pdf("a4-portrait.pdf"), p.inRoot(QStringLiteral("docs/a.pdf")));
    ASSERT_TRUE(placePDF(*p.model, p.inRoot(QStringLiteral("docs/a.pdf")), Point{0, 0}, PDFPlacement::deck, {}));
    EXPECT_EQ(p.model->board().nodes.last().stringProp(u"image"), QStringLiteral("docs/a.pdf"));
    // A PDF already in the project is referenced by its relative path, so nothing has been stored
    // up to here.
    EXPECT_TRUE(p.assets().isEmpty());
    const QString outside = TempProject::copy(pdf("a4-portrait.pdf"), p.inOutside(QStringLiteral("b.pdf")));
    ASSERT_TRUE(placePDF(*p.model, outside, Point{0, 0}, PDFPlacement::deck, {}));
    ASSERT_TRUE(placePDF(*p.model, outside, Point{0, 0}, PDFPlacement::pages, {}));
    // Placed as a deck and as pages, the outside file is stored once, since its name comes from
    // its content.
    EXPECT_EQ(p.assets().size(), 1);
    EXPECT_TRUE(p.assets().value(0).endsWith(QStringLiteral(".pdf")));
}

TEST(BoardModelPDF, UnreadablePDFsAreRefusedForEveryone)
{
    TempProject p;
    for (const char* file : {"broken.pdf", "password.pdf", "no-pages.pdf", "missing.pdf"})
        for (const std::optional<Author>& author : {std::optional<Author>{}, std::optional(importer)}) {
            // Replaces the last notice, so the one expected below has to come from this very call.
            p.model->showNotice(QStringLiteral("前"));
            EXPECT_FALSE(placePDF(*p.model, pdf(file), Point{0, 0}, PDFPlacement::auto_, author)) << file;
            EXPECT_EQ(p.model->notice(), QStringLiteral("PDF を読めませんでした")) << file;
        }
    EXPECT_TRUE(p.model->board().nodes.isEmpty());
    // A refusal leaves no activity either, so there is no empty step to undo.
    EXPECT_TRUE(p.model->activities().isEmpty());
}

TEST(BoardModelPDF, AnAgentImportsOnlyWhatItMaySee)
{
    // The pattern marks what an agent may not see; the person's own placements are not part of
    // this test.
    TempProject p(board(), {QStringLiteral("private/**")});
    TempProject::copy(pdf("letter-landscape.pdf"), p.inRoot(QStringLiteral("docs/deck.pdf")));
    TempProject::copy(pdf("letter-landscape.pdf"), p.inRoot(QStringLiteral("private/deck.pdf")));
    TempProject::copy(pdf("letter-landscape.pdf"), p.inOutside(QStringLiteral("deck.pdf")));
    // A folder link whose own path lies inside the project but whose target doesn't.
    ASSERT_TRUE(QFile::link(p.outside(), p.inRoot(QStringLiteral("linked"))));
    const QString up = QStringLiteral("../") + QFileInfo(p.outside()).fileName() + QStringLiteral("/deck.pdf");
    // The same outside file by three routes (climbing out, absolute, through the link), the hidden
    // file directly and by a detour that only resolves to it, and a file that isn't there. The
    // answer is the same each time.
    for (const QString& path : {up, p.inOutside(QStringLiteral("deck.pdf")), QStringLiteral("linked/deck.pdf"),
                                QStringLiteral("private/deck.pdf"), QStringLiteral(".tessary/../private/deck.pdf"),
                                QStringLiteral("docs/none.pdf")}) {
        EXPECT_EQ(importPDF(*p.model, path, PDFPlacement::auto_, Point{0, 0}, importer), std::nullopt)
            << path.toStdString();
    }
    EXPECT_TRUE(p.model->board().nodes.isEmpty());
    // Nothing has been copied in: the refusal has to come before any storing, or the asset folder
    // would exist by now.
    EXPECT_FALSE(QFileInfo::exists(p.inRoot(QStringLiteral(".tessary"))));

    const std::optional<QUuid> made =
        importPDF(*p.model, QStringLiteral("docs/deck.pdf"), PDFPlacement::pages, Point{0, 0}, importer);
    ASSERT_TRUE(made);
    EXPECT_EQ(children(p.model->board(), *made).first()->path(), QStringLiteral("docs/deck.pdf"));
    EXPECT_EQ(p.model->activities().last().author, importer);
    // Still no folder after a successful import, because a file inside the project is referenced
    // in place.
    EXPECT_FALSE(QFileInfo::exists(p.inRoot(QStringLiteral(".tessary"))));
}

TEST(BoardModelPDF, PlacementNames)
{
    // Each value has to survive the way to text and back, so a new placement needs its name in
    // both functions.
    for (PDFPlacement placement : {PDFPlacement::auto_, PDFPlacement::deck, PDFPlacement::pages})
        EXPECT_EQ(pdfPlacementFromString(toString(placement)), placement);
    EXPECT_EQ(toString(PDFPlacement::auto_), QStringLiteral("auto"));
    // Names are matched by exact case.
    EXPECT_EQ(pdfPlacementFromString(u"Deck"), std::nullopt);
    EXPECT_EQ(pdfPlacementFromString(u""), std::nullopt);
}

TEST(BoardModelPDF, DroppedPDFsArePlacedAutomatically)
{
    TempProject p;
    // Two files in one call. Unlike `placePDF`, which centres on its point, a drop uses the point
    // as the top left corner of the first slot.
    ASSERT_TRUE(placeDropped(*p.model,
                             {DroppedItem::fromFile(pdf("letter-landscape.pdf")),
                              DroppedItem::fromFile(pdf("one-page.pdf"))},
                             Point{0, 0}, false));
    const Board& b = p.model->board();
    // The deck moves with its slides into the first slot; the single page image follows.
    const BoardNode& deck = b.nodes.first();
    EXPECT_EQ(deck.props.value(u"deck"), JSONValue(true));
    EXPECT_EQ(deck.frame.origin, (Point{0, 0}));
    const QList<const BoardNode*> slides = children(b, deck.id);
    ASSERT_EQ(slides.size(), 3);
    // The slides have to be shifted along when the deck is moved into its slot, or they would lie
    // outside it.
    EXPECT_TRUE(deck.frame.contains(slides.first()->frame));
    // The deck is wider than a row: the next item starts a new one.
    EXPECT_GT(deck.frame.width(), 1600);
    // Three slides of 960 already exceed the 1600 of a row, so the image goes back to x 0, one gap
    // of 32 below the deck.
    EXPECT_EQ(b.nodes.last().kind, NodeKind::image);
    EXPECT_EQ(b.nodes.last().frame.origin, (Point{0, deck.frame.height() + 32}));
    // Just the two outer nodes are selected, not the slides. The summary likewise counts dropped
    // items and not nodes.
    EXPECT_EQ(p.model->selection(), (QList<QUuid>{deck.id, b.nodes.last().id}));
    EXPECT_EQ(p.summaries(), QStringList{QStringLiteral("2 件を置く")});
}


TEST(BoardModelPDF, TheImportToolAnswersItsTextsAndItsActivity)
{
    TempProject p(board(), {QStringLiteral("private/**")});
    // The capital suffix is deliberate input: calls below show that it is accepted as a PDF.
    TempProject::copy(pdf("letter-landscape.pdf"), p.inRoot(QStringLiteral("docs/a.PDF")));
    TempProject::copy(pdf("a4-portrait.pdf"), p.inRoot(QStringLiteral("docs/portrait.pdf")));
    TempProject::copy(pdf("pages-41.pdf"), p.inRoot(QStringLiteral("docs/long.pdf")));
    TempProject::copy(pdf("broken.pdf"), p.inRoot(QStringLiteral("docs/broken.pdf")));
    TempProject::copy(pdf("a4-portrait.pdf"), p.inRoot(QStringLiteral("private/hidden.pdf")));
    // The parse result is used without a check, so each input below has to be valid JSON.
    const auto call = [&](const QString& json) {
        return BoardTools::execute(QStringLiteral("import_pdf"), *JSONValue::parse(json), *p.model, importer);
    };
    // The tool answers in text, so the messages are compared word for word. A path of blanks
    // counts as missing. "docs/../docs/a.PDF" is refused for its form although it leads to a real
    // file. The hidden file gets the same message as one that doesn't exist, so the answer doesn't
    // give its presence away. Coordinates may come as text: "-10000001" is read as a number and
    // lies one past the limit.
    const struct {
        const char* input;
        const char* message;
    } refusals[] = {
        {R"({})", "path（PDF のプロジェクトからの相対パス）が要ります"},
        {R"({"path":"  "})", "path（PDF のプロジェクトからの相対パス）が要ります"},
        {R"({"path":"/docs/a.PDF"})", "プロジェクトの中の PDF を相対パスで渡してください: /docs/a.PDF"},
        {R"({"path":"docs/../docs/a.PDF"})", "プロジェクトの中の PDF を相対パスで渡してください: docs/../docs/a.PDF"},
        {R"({"path":"docs/a.png"})", "プロジェクトの中の PDF を相対パスで渡してください: docs/a.png"},
        {R"({"path":"private/hidden.pdf"})", "そのファイルはありません: private/hidden.pdf"},
        {R"({"path":"docs/none.pdf"})", "そのファイルはありません: docs/none.pdf"},
        {R"({"path":"docs/broken.pdf"})", "PDF を置けませんでした（読めない PDF か、ボードを変えられない状態）: docs/broken.pdf"},
        {R"({"path":"docs/a.PDF","x":1e308})", "x が大きすぎます。x・y・w・h は −10000000〜10000000 の範囲で渡してください"},
        {R"({"path":"docs/a.PDF","x":0,"y":"-10000001"})",
         "y が大きすぎます。x・y・w・h は −10000000〜10000000 の範囲で渡してください"},
    };
    for (const auto& row : refusals) {
        const BoardTools::Outcome outcome = call(QString::fromUtf8(row.input));
        EXPECT_TRUE(outcome.isError) << row.input;
        EXPECT_EQ(outcome.result, QString::fromUtf8(row.message)) << row.input;
        EXPECT_TRUE(outcome.actions.isEmpty()) << row.input;
    }
    // All refusals ran on this one project, and the placements below start from its still empty
    // board.
    EXPECT_TRUE(p.model->board().nodes.isEmpty());
    EXPECT_TRUE(p.model->activities().isEmpty());

    // Blanks around the path are cut off, and x given as text works like y given as a number.
    BoardTools::Outcome outcome = call(QStringLiteral(R"({"path":" docs/a.PDF ","x":"100","y":50})"));
    ASSERT_FALSE(outcome.isError) << outcome.result.toStdString();
    EXPECT_TRUE(outcome.result.startsWith(QStringLiteral("PDF を置いた：資料「a」（id "))) << outcome.result.toStdString();
    ASSERT_TRUE(outcome.activityID);
    // The tool hands back the id of the step it recorded, so the answer can be tied to the model's
    // latest activity.
    EXPECT_EQ(p.model->activities().last().id, *outcome.activityID);
    EXPECT_EQ(outcome.actions.first().text, QStringLiteral("PDF を置く"));

    outcome = call(QStringLiteral(R"({"path":"docs/long.pdf","as":"pages"})"));
    ASSERT_FALSE(outcome.isError) << outcome.result.toStdString();
    EXPECT_TRUE(outcome.result.contains(QStringLiteral("）にページの画像 40 枚。version "))) << outcome.result.toStdString();
    ASSERT_TRUE(outcome.activityID);
    EXPECT_EQ(p.model->activities().last().id, *outcome.activityID);
    // The frame and its 40 images; the answer's text counts the images alone.
    EXPECT_EQ(outcome.actions.first().nodeIDs.size(), 41);

    // An unknown "as" means auto: a portrait page goes into a page frame.
    const qsizetype before = p.model->board().nodes.size();
    outcome = call(QStringLiteral(R"({"path":"docs/portrait.pdf","as":"sideways"})"));
    ASSERT_FALSE(outcome.isError) << outcome.result.toStdString();
    EXPECT_TRUE(outcome.result.startsWith(QStringLiteral("PDF を置いた：フレーム「portrait.pdf」"))) << outcome.result.toStdString();
    // Undo takes each placement off again.
    p.model->undo();
    EXPECT_EQ(p.model->board().nodes.size(), before);
    p.model->undo();
    p.model->undo();
    EXPECT_TRUE(p.model->board().nodes.isEmpty());
}

} // namespace board_modelpdf_tests
