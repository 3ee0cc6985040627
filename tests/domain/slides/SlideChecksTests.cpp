// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/slides/SlideChecks.h"

#include "domain/export/ExportTestSupport.h"
#include "domain/slides/BoardSlides.h"

#include <QtCore/QHash>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace slide_checks_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Finished renders kept by key, as the web renderer keeps them.
class FakeOutputs : public SlideRenderOutputs {
public:
    // Vertical overflow comes first and horizontal defaults to 0. Storing the same key twice keeps
    // the later render, since QHash::insert replaces the value.
    void store(const SlideRenderKey& key, double overflowY, double overflowX = 0)
    {
        m_outputs.insert(key, {overflowY, overflowX});
    }
    std::optional<SlideRenderOutput> output(const SlideRenderKey& key) const override
    {
        ++exactReads;
        const auto it = m_outputs.constFind(key);
        return it == m_outputs.cend() ? std::nullopt : std::optional(it.value());
    }
    // Matches on everything but the scale and picks the largest one stored. Comparing scales,
    // rather than taking the first hit, keeps the answer independent of QHash's unspecified
    // iteration order.
    std::optional<SlideRenderOutput> anyOutput(const QString& html, int width, int height, DeckTheme theme,
                                               DeckAccent accent) const override
    {
        std::optional<SlideRenderOutput> best;
        // Starting from 0 lets the first matching render win, as the scales stored by these tests
        // are 1 or more.
        int bestScale = 0;
        for (auto it = m_outputs.cbegin(); it != m_outputs.cend(); ++it) {
            const SlideRenderKey& k = it.key();
            if (k.html == html && k.width == width && k.height == height && k.theme == theme && k.accent == accent &&
                k.scale > bestScale) {
                best = it.value();
                bestScale = k.scale;
            }
        }
        return best;
    }
    // Counts lookups from a const method, hence mutable. A test reads it to see that the exact key
    // is asked for once before the fallback.
    mutable int exactReads = 0;

private:
    QHash<SlideRenderKey, SlideRenderOutput> m_outputs;
};

// A null theme or accent leaves the prop out altogether, which is not the same as a null JSON
// value; the accent test covers both.
BoardNode deckNode(unsigned id, const char* theme = nullptr, const char* accent = nullptr)
{
    BoardNode node = frameNode(id, QStringLiteral("資料"), {0, 0, 2000, 1000});
    node.props.insert(QStringLiteral("deck"), true);
    if (theme)
        node.props.insert(QStringLiteral("theme"), theme);
    if (accent)
        node.props.insert(QStringLiteral("accent"), accent);
    return node;
}

// The ratio prop stays "16:9" whatever the frame is, so a 960×720 slide shows that the reference
// height follows the frame. Empty HTML leaves the prop off; pass whitespace to get a prop that is
// present but blank.
BoardNode slideNode(unsigned id, const QString& title, Rect frame = {0, 0, 1920, 1080}, std::optional<QUuid> deck = {},
                    const QString& html = {})
{
    BoardNode node = frameNode(id, title, frame, deck);
    node.props.insert(QStringLiteral("slide"), "16:9");
    if (!html.isEmpty())
        node.props.insert(QStringLiteral("html"), html);
    return node;
}

// The HTML is part of the render key, so slides and stored renders have to share this exact string
// for a lookup to hit.
const QString html = QStringLiteral("<h1>売上</h1>");

// Fits a 16:9 slide outside a deck, which is looked up with the default style: 1920×1080 reduced
// to a width of 960 gives a height of 540.
SlideRenderKey keyAt(int scale, DeckStyle style = {}) { return {html, 960, 540, style.theme, style.accent, scale}; }

} // namespace

TEST(SlideRenderKeyTest, ReferenceSizeAndScaleBucket)
{
    // Height is 960 × h / w, rounded: 800×600 gives 720, and 1000×1001 gives 960.96, so 961. Scale
    // is w × pixelScale / 960 rounded up to a bucket: 1.01 gives 2, and 80 (1920 wide at 40) stops
    // at 8. A zero width cannot be divided by, so that frame falls back to 540 and scale 1.
    struct Case {
        Size frame;
        double pixelScale;
        int height;
        int scale;
    } cases[] = {
        {{960, 540}, 1, 540, 1},   {{960, 540}, 1.01, 540, 2}, {{1920, 1080}, 1, 540, 2}, {{1920, 1080}, 2, 540, 4},
        {{1920, 1080}, 4, 540, 8}, {{1920, 1080}, 40, 540, 8}, {{800, 600}, 1, 720, 1},   {{0, 600}, 2, 540, 1},
        {{1000, 1001}, 1, 961, 2}, {{960, 0.5}, 1, 1, 1}, // 0.5 rounds away from zero
    };
    for (const Case& c : cases) {
        const SlideRenderKey key = slideRenderKey(html, c.frame, {DeckTheme::dark, DeckAccent::teal}, c.pixelScale);
        EXPECT_EQ(key.width, 960);
        EXPECT_EQ(key.height, c.height) << c.frame.width << "x" << c.frame.height;
        EXPECT_EQ(key.scale, c.scale) << c.frame.width << " at " << c.pixelScale;
        EXPECT_EQ(key.theme, DeckTheme::dark);
        EXPECT_EQ(key.accent, DeckAccent::teal);
    }
}

TEST(DeckAccentTest, ReadsNamedAccentsOnly)
{
    // Names match by exact case, so "Teal" is as unknown as "purple". Unknown names, numbers and
    // null all end as indigo rather than as an error.
    const struct {
        JSONValue value;
        DeckAccent accent;
    } cases[] = {{JSONValue("teal"), DeckAccent::teal}, {JSONValue("ink"), DeckAccent::ink},
                 {JSONValue("purple"), DeckAccent::indigo}, {JSONValue("Teal"), DeckAccent::indigo},
                 {JSONValue(3), DeckAccent::indigo}, {JSONValue(), DeckAccent::indigo}};
    for (const auto& c : cases) {
        BoardNode deck = deckNode(1);
        deck.props.insert(QStringLiteral("accent"), c.value);
        EXPECT_EQ(deckAccent(deck), c.accent) << c.value.encodedString().toStdString();
    }
    // Here the prop is missing, while the last case above has it present with a null value.
    EXPECT_EQ(deckAccent(deckNode(1)), DeckAccent::indigo);
}

TEST(SlideChecksTest, OverflowNotesFromTheFinishedRender)
{
    const BoardNode slide = slideNode(2, QStringLiteral("売上"), {0, 0, 1920, 1080}, {}, html);
    const Board board = makeBoard({slide});
    const QString bottom = QStringLiteral(
        "「売上」：中身がスライドの下に約 3 px はみ出して切れています（スライドは 960×540 px）");
    // An overflow of 2 px is tolerated and 2.01 is not. The limit applies before rounding, so 2.01
    // is still reported, as "約 2 px", and 2.5 is reported as 3. The bottom note precedes the right
    // one and is the one that also states the slide size.
    const struct {
        double y, x;
        QStringList notes;
    } cases[] = {
        {2, 2, {}},
        {2.6, 0, {bottom}},
        {2.5, 0, {bottom}}, // halves away from zero
        {0, 40.4, {QStringLiteral("「売上」：中身がスライドの右に約 40 px はみ出して切れています")}},
        {2.6, 2.01,
         {bottom, QStringLiteral("「売上」：中身がスライドの右に約 2 px はみ出して切れています")}},
    };
    for (const auto& c : cases) {
        FakeOutputs outputs;
        // The key's scale is 1920 / 960 × 2 = 4. The overflow is not divided by it: 2.6 is
        // reported as about 3 px of the 960×540 slide.
        outputs.store(keyAt(4), c.y, c.x); // 1920 wide at pixel scale 2
        EXPECT_EQ(SlideChecks::notes(board, {slide.id}, outputs), c.notes) << c.y << " " << c.x;
    }
}

TEST(SlideChecksTest, FallsBackToAnyScaleAndSaysNothingWhenUnrendered)
{
    const BoardNode slide = slideNode(2, QStringLiteral("売上"), {0, 0, 1920, 1080}, {}, html);
    const Board board = makeBoard({slide});
    FakeOutputs none;
    // A slide with no finished render gives no note, because its overflow is not known yet.
    EXPECT_TRUE(SlideChecks::notes(board, {slide.id}, none).isEmpty());

    FakeOutputs onlyOne;
    // The render at scale 1 stands in for the missing exact one. Its 10 px are reported as 10, so
    // overflow is in reference pixels whatever the scale.
    onlyOne.store(keyAt(1), 10);
    EXPECT_EQ(SlideChecks::notes(board, {slide.id}, onlyOne),
              QStringList{QStringLiteral(
                  "「売上」：中身がスライドの下に約 10 px はみ出して切れています（スライドは 960×540 px）")});
    EXPECT_EQ(onlyOne.exactReads, 1);

    FakeOutputs several; // the largest scale wins when the exact one is missing
    several.store(keyAt(1), 10);
    // The clean result at scale 8 overrides the 10 px measured at scale 1, so no note is left.
    several.store(keyAt(8), 0);
    EXPECT_TRUE(SlideChecks::notes(board, {slide.id}, several).isEmpty());
}

TEST(SlideChecksTest, KeyCarriesTheDeckStyle)
{
    // The style is set on the deck alone; the slide carries no theme or accent and takes them
    // through its deck id.
    const BoardNode deck = deckNode(1, "dark", "orange");
    const BoardNode slide = slideNode(2, QStringLiteral("売上"), {0, 0, 960, 720}, deck.id, html);
    const Board board = makeBoard({deck, slide});
    FakeOutputs light;
    // The size, HTML and scale all match, but the style is light and indigo. The fallback may
    // relax the scale and never the style, since another style can lay out differently, so these
    // 30 px go unreported.
    light.store({html, 960, 720, DeckTheme::light, DeckAccent::indigo, 2}, 30);
    EXPECT_TRUE(SlideChecks::notes(board, {slide.id}, light).isEmpty());
    FakeOutputs dark;
    dark.store({html, 960, 720, DeckTheme::dark, DeckAccent::orange, 2}, 30);
    EXPECT_EQ(SlideChecks::notes(board, {slide.id}, dark),
              QStringList{QStringLiteral(
                  "「売上」：中身がスライドの下に約 30 px はみ出して切れています（スライドは 960×720 px）")});
}

TEST(SlideChecksTest, EmptySlidesAndSkippedIDs)
{
    const BoardNode empty = slideNode(2, QStringLiteral("空"));
    // The prop exists here but holds whitespace, unlike the slide above, which has no HTML prop at
    // all.
    const BoardNode emptyHTML = slideNode(3, QStringLiteral("白"), {0, 0, 1920, 1080}, {}, QStringLiteral(" \n "));
    const BoardNode plainFrame = frameNode(4, QStringLiteral("枠"));
    const BoardNode rendered = slideNode(5, QStringLiteral("表"), {0, 0, 1920, 1080}, {}, QStringLiteral("<p></p>"));
    const Board board = makeBoard({empty, emptyHTML, plainFrame, rendered});
    FakeOutputs outputs;
    // This slide has markup without visible text. The zero overflow keeps the overflow check
    // quiet, so a note could only come from calling the slide empty.
    outputs.store({QStringLiteral("<p></p>"), 960, 540, DeckTheme::light, DeckAccent::indigo, 4}, 0);
    EXPECT_EQ(SlideChecks::notes(board, {empty.id}, outputs), QStringList{QStringLiteral("「空」は空のスライドです")});
    // Blank HTML counts as none; an HTML slide is never called empty.
    EXPECT_EQ(SlideChecks::notes(board, {emptyHTML.id}, outputs), QStringList{QStringLiteral("「白」は空のスライドです")});
    // A frame that is not a slide and an id that is not on the board are passed over silently, so
    // callers need not filter their ids first.
    EXPECT_TRUE(SlideChecks::notes(board, {plainFrame.id, rendered.id, uid(99)}, outputs).isEmpty());
}

TEST(SlideChecksTest, ItemsOutsideOnEachSide)
{
    // Items use the same board coordinates as the slide, which spans x 100 to 1060 and y 100 to
    // 640. Half a pixel out is tolerated, while 1.5 is reported, rounded to 2. An item from x 1000
    // with width 100.4 ends at 1100.4, so it is 40 out on the right. Sides are listed right,
    // bottom, left, top: the last case ends at 1150 and 750, giving 90 and 110, then 50 and 50.
    const Rect r{100, 100, 960, 540};
    const struct {
        Rect item;
        QString part;
    } cases[] = {
        {{100.5, 99.5, 960, 540}, {}},
        {{98.5, 200, 10, 10}, QStringLiteral("左に 2")},
        {{1000, 200, 100.4, 10}, QStringLiteral("右に 40")},
        {{200, 630, 10, 22}, QStringLiteral("下に 12")},
        {{200, 90, 10, 10}, QStringLiteral("上に 10")},
        {{1000, 600, 100, 52}, QStringLiteral("右に 40・下に 12")},
        {{50, 50, 1100, 700}, QStringLiteral("右に 90・下に 110・左に 50・上に 50")},
    };
    for (const auto& c : cases) {
        const BoardNode slide = slideNode(2, QStringLiteral("表紙"), r);
        const BoardNode item = note(3, QStringLiteral("メモ"), c.item, slide.id);
        const Board board = makeBoard({slide, item});
        const QStringList expected = c.part.isEmpty() ? QStringList()
                                                      : QStringList{QStringLiteral("「メモ」がスライドの外に出ている（") + c.part + QStringLiteral(" px）")};
        // outside() leaves the slide's title off; notes() puts it in front, as the labelled list
        // below expects.
        EXPECT_EQ(SlideChecks::outside(board, slide), expected) << c.part.toStdString();
        QStringList labelled;
        for (const QString& n : expected)
            labelled.append(QStringLiteral("「表紙」：") + n);
        // With no HTML and no renders there is no overflow note, and the child item keeps the
        // slide from being called empty, so the labelled notes are the whole result.
        EXPECT_EQ(SlideChecks::notes(board, {slide.id}, FakeOutputs()), labelled);
    }
}

TEST(SlideChecksTest, AtMostThreeItemsOutsideInDescendantOrder)
{
    // Five items stick out and three are reported. The notes at x 970 with width 10 end 20 px past
    // the slide's 960. The inner frame fits, but its child starts at -20.
    const BoardNode slide = slideNode(2, QStringLiteral("表紙"), {0, 0, 960, 540});
    const BoardNode inner = frameNode(3, QStringLiteral("枠"), {0, 0, 500, 300}, slide.id);
    // The inner frame comes first in the list, so a depth-first walk would report its child before
    // the others and fail the test.
    QList<BoardNode> nodes{slide, inner};
    // Breadth first: the slide's own notes come before the one inside the frame.
    nodes.append(note(10, QStringLiteral("中"), {-20, 0, 10, 10}, inner.id));
    for (unsigned i = 0; i < 4; ++i)
        nodes.append(note(20 + i, QStringLiteral("外") + QString::number(i), {970, 0, 10, 10}, slide.id));
    const QStringList notes = SlideChecks::outside(makeBoard(nodes), slide);
    EXPECT_EQ(notes, (QStringList{QStringLiteral("「外0」がスライドの外に出ている（右に 20 px）"),
                                  QStringLiteral("「外1」がスライドの外に出ている（右に 20 px）"),
                                  QStringLiteral("「外2」がスライドの外に出ている（右に 20 px）")}));
}

TEST(SlideChecksTest, GramsAndSimilarity)
{
    // Whitespace is removed first, then neighbouring characters are paired: 売上高 gives 売上 and 上高. A
    // single character has no pair and stands for itself, and blank text gives an empty set.
    EXPECT_EQ(SlideChecks::grams(QStringLiteral("売上 高")), (QSet<QString>{QStringLiteral("売上"), QStringLiteral("上高")}));
    EXPECT_EQ(SlideChecks::grams(QStringLiteral(" 字\n")), QSet<QString>{QStringLiteral("字")});
    EXPECT_TRUE(SlideChecks::grams(QStringLiteral(" \u00A0\n\t")).isEmpty());
    // Whole characters: an accented letter and a flag are one character each.
    EXPECT_EQ(SlideChecks::grams(QStringLiteral("e\u0301🇯🇵")), QSet<QString>{QStringLiteral("e\u0301🇯🇵")});
    // Similarity is the number of shared grams over the number in either set. "abcd" has ab, bc,
    // cd and "abce" has ab, bc, ce: 2 shared out of 4 makes 0.5. Two blank texts count as equal,
    // which avoids dividing by zero, while blank against non-blank gives 0.
    const struct {
        const char* a;
        const char* b;
        double similarity;
    } cases[] = {
        {"", " ", 1}, {"abc", "abc", 1}, {"abc", "a b\nc", 1}, {"abcd", "abce", 0.5}, {"ab", "", 0}, {"abc", "xyz", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SlideChecks::similarity(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.similarity)
            << c.a << " / " << c.b;
}

TEST(SlideChecksTest, NearDuplicateSlidesOfOneDeck)
{
    const BoardNode deck = deckNode(1);
    const QString text = QStringLiteral("今期の売上は前年より二割増えた。主な理由は新しい店舗です。");
    QList<BoardNode> nodes{deck};
    // Deck membership goes by the id handed over and not by position: the third slide starts at
    // 2000, where the deck's own frame ends, and is still counted. The style block is the same in
    // all slides, so it must not count towards their likeness.
    const auto addSlide = [&](unsigned id, const QString& title, double x, const QString& body, bool inDeck = true) {
        nodes.append(slideNode(id, title, {x, 0, 960, 540}, inDeck ? std::optional(deck.id) : std::nullopt,
                               QStringLiteral("<style>h1 { color: red }</style><h1>") + body + QStringLiteral("</h1>")));
    };
    addSlide(2, QStringLiteral("一"), 0, text);
    // The added line breaks and indents vanish when grams are built, so this text still equals the
    // first one.
    addSlide(3, QStringLiteral("二"), 1000, QString(text).replace(QStringLiteral("。"), QStringLiteral("。\n  ")));
    addSlide(4, QStringLiteral("三"), 2000, text);
    addSlide(5, QStringLiteral("別"), 3000, QStringLiteral("まったく違う話をします"));
    addSlide(6, QStringLiteral("外"), 0, text, false); // no deck: never compared
    const Board board = makeBoard(nodes);
    // Asking about slide 2 compares its whole deck, so the pair of the second and third slides is
    // reported too. Slide 6 has the same text but no deck, and adds nothing.
    const QStringList notes = SlideChecks::notes(board, {uid(2), uid(6)}, FakeOutputs());
    const auto pair = [](const char* a, int i, const char* b, int j) {
        return QStringLiteral("「%1」（%2 枚目）と「%3」（%4 枚目）がほぼ同じ中身です。どちらかを消すか、言うことを分ける")
            .arg(QString::fromUtf8(a))
            .arg(i)
            .arg(QString::fromUtf8(b))
            .arg(j);
    };
    // Positions are counted from 1 within the deck. Three alike slides give three pairs, ordered
    // by the first slide and then the second.
    EXPECT_EQ(notes, (QStringList{pair("一", 1, "二", 2), pair("一", 1, "三", 3), pair("二", 2, "三", 3)}));
}

TEST(SlideChecksTest, BlankSlidesAreNotDuplicates)
{
    const BoardNode deck = deckNode(1);
    const BoardNode a = slideNode(2, QStringLiteral("一"), {0, 0, 960, 540}, deck.id);
    const BoardNode b = slideNode(3, QStringLiteral("二"), {1000, 0, 960, 540}, deck.id);
    // The blank notes keep both slides from being called empty and lie inside their frames. Two
    // blank texts have similarity 1, so the duplicate check has to leave out slides without text.
    const Board board = makeBoard({deck, a, b, note(4, QStringLiteral(" "), {10, 10, 10, 10}, a.id),
                                   note(5, QString(), {1010, 10, 10, 10}, b.id)});
    EXPECT_TRUE(SlideChecks::notes(board, {a.id}, FakeOutputs()).isEmpty());
}

TEST(SlideChecksTest, VisibleTextOfBothKindsOfSlide)
{
    // The style element goes together with its content, despite the capitals, the attribute and
    // the space in its closing tag.
    const BoardNode htmlSlide = slideNode(2, QStringLiteral("一"), {0, 0, 960, 540}, {},
                                          QStringLiteral("<STYLE media=x>p{}</style ><h1> 売上\n  </h1><p>二割</p>"));
    const BoardNode plain = slideNode(3, QStringLiteral("二"), {1000, 0, 960, 540});
    // Texts of separate items are joined with a space, and the shape between the two notes adds
    // neither text nor a second space.
    const Board board = makeBoard({htmlSlide, plain, note(4, QStringLiteral("上\n 段"), {1000, 0, 10, 10}, plain.id),
                                   makeNode(uid(5), NodeKind::shape, plain.id, {1000, 20, 10, 10}),
                                   note(6, QStringLiteral("下 "), {1000, 40, 10, 10}, plain.id)});
    // A line break between two wide characters joins them.
    EXPECT_EQ(SlideChecks::visibleText(board, htmlSlide), QStringLiteral("売上二割"));
    EXPECT_EQ(SlideChecks::visibleText(board, plain), QStringLiteral("上段 下"));
}

TEST(SlideChecksTest, StyleRemovalMatchesTheRegularExpression)
{
    // The expression is the reference that the scanner in visibleHTML is compared with. Without
    // Unicode properties \b knows ASCII word characters only, so "<style字>" is a style tag while
    // "<styles>" and "<style1>" are not.
    const QRegularExpression styles(QStringLiteral("<style\\b[^>]*>[\\s\\S]*?</style\\s*>"),
                                    QRegularExpression::CaseInsensitiveOption);
    // The pieces are halves of tags and characters that may follow a tag name, so random joins
    // often land on the edge cases.
    const QStringList pieces{QStringLiteral("<style"), QStringLiteral("<STYLE"), QStringLiteral("</style"),
                             QStringLiteral("</Style"), QStringLiteral(">"), QStringLiteral(" "), QStringLiteral("\n"),
                             QStringLiteral("s"), QStringLiteral("x"), QStringLiteral("<"), QStringLiteral("1"),
                             QStringLiteral("字"), QStringLiteral("-")};
    // A fixed seed repeats the same texts on every run, so a failure can be reproduced.
    QRandomGenerator random(14);
    for (int round = 0; round < 4000; ++round) {
        QString text;
        // The bound is exclusive: 0 to 11 pieces, which includes the empty text.
        const int count = int(random.bounded(12));
        for (int i = 0; i < count; ++i)
            text += pieces[random.bounded(int(pieces.size()))];
        // QString::replace changes the string in place, so it works on a copy and the failure
        // message still shows the input.
        EXPECT_EQ(SlideChecks::visibleHTML(text), QString(text).replace(styles, QString())) << text.toStdString();
    }
    // "<styles>" opens nothing, so the first closing tag has no partner and stays too.
    EXPECT_EQ(SlideChecks::visibleHTML(QStringLiteral("a<styles>b</style>c<style>d</style>e")),
              QStringLiteral("a<styles>b</style>ce"));
}

TEST(SlideChecksTest, ManyUnclosedStyleTagsStayLinear)
{
    // Quadratic scanning would take minutes here.
    const QString text = QStringLiteral("<style>x").repeated(200000) + QStringLiteral("</style");
    EXPECT_EQ(SlideChecks::visibleHTML(text), text);
    // The first opening tag runs to the single closing tag, so the tags between them count as its
    // content and just the tail is left.
    const QString closed = QStringLiteral("<style a>").repeated(200000) + QStringLiteral("</style>tail");
    EXPECT_EQ(SlideChecks::visibleHTML(closed), QStringLiteral("tail"));
}

} // namespace slide_checks_tests
