// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/Board.h"
#include "domain/content/TextMeasurer.h"
#include "domain/slides/BoardSlides.h"
#include "domain/slides/Slides.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace slides_tests {

using namespace wexly;

namespace {

// Checks how slides and decks are read from a board: size and theme names, the lenient reading of
// node props, the grouping, order and numbering of slides, what a presentation shows, and the
// geometry of slide frames and their notes band. Board tests build small boards from numbered
// nodes whose props are JSON text, call the functions on them, and turn the resulting node lists
// back into numbers, so that an expected order can be written as a plain list.
QUuid uid(int n) { return QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0'))); }

// Props must be the text of a JSON object, because the parse result is used directly. The parent
// is only an id, so a test can name one that is not on the board, such as 99, or the node itself.
BoardNode node(int id, const char* props, Rect frame = {}, std::optional<int> parent = std::nullopt,
               NodeKind kind = NodeKind::frame)
{
    BoardNode n;
    n.id = uid(id);
    n.kind = kind;
    n.frame = frame;
    if (parent)
        n.parent = uid(*parent);
    n.props = JSONValue::parse(QByteArrayView(props))->object();
    return n;
}

// Compares within 1e-9, since scaling by a ratio such as 16/9 can leave rounding errors that an
// exact comparison would report.
void expectNear(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

// Undoes uid(): the number stands in zero-padded decimal digits in the last 12 places of the UUID,
// so uid(10) ends in 000000000010 and toInt() gives 10 back.
QList<int> ids(const QList<BoardNode>& nodes)
{
    QList<int> result;
    for (const BoardNode& n : nodes)
        result.append(n.id.toString(QUuid::WithoutBraces).right(12).toInt());
    return result;
}

} // namespace

TEST(SlideSizes, RawValuesLabelsAndSizes)
{
    EXPECT_EQ(allSlideSizes().size(), 6);
    // The round trip fails for a size that has no name of its own or whose name cannot be read
    // back.
    for (SlideSize size : allSlideSizes())
        EXPECT_EQ(slideSizeFromString(toString(size)), size);
    EXPECT_EQ(toString(SlideSize::a4Landscape), QStringLiteral("a4-landscape"));
    EXPECT_EQ(label(SlideSize::wide), QStringLiteral("16:9"));
    EXPECT_EQ(label(SlideSize::a3Landscape), QStringLiteral("A3 横"));
    EXPECT_EQ(label(SlideSize::square), QStringLiteral("正方形"));
    EXPECT_EQ(pointSize(SlideSize::standard), (Size{960, 720}));
    EXPECT_EQ(pointSize(SlideSize::a4Portrait), (Size{595, 842}));
    EXPECT_EQ(aspect(SlideSize::square), 1.0);
    // An unknown ratio gives no size, and case matters: "Square" is refused although "square" is a
    // valid name.
    EXPECT_FALSE(slideSizeFromString(u"16:10"));
    EXPECT_FALSE(slideSizeFromString(u"Square"));
    EXPECT_EQ(label(DeckTheme::dark), QStringLiteral("ダーク"));
    EXPECT_EQ(deckThemeFromString(u"light"), DeckTheme::light);
    EXPECT_FALSE(deckThemeFromString(u"Dark"));
}

TEST(SlideNodes, PropsReadLeniently)
{
    // The flag must be a JSON boolean on a frame; the text "true" does not count, nor does the
    // same flag on a note.
    EXPECT_TRUE(isDeck(node(1, R"({"deck": true})")));
    EXPECT_FALSE(isDeck(node(1, R"({"deck": "true"})")));
    EXPECT_FALSE(isDeck(node(1, R"({"deck": true})", {}, {}, NodeKind::note)));
    EXPECT_TRUE(isSlide(node(1, R"({"slide": "4:3"})")));
    EXPECT_FALSE(isSlide(node(1, R"({"slide": "wide"})")));
    // slideSize() reads the prop whatever the node's kind, while isSlide() also asks for a frame,
    // so a note can have a slide size and still be no slide.
    const BoardNode note = node(1, R"({"slide": "16:9"})", {}, {}, NodeKind::note);
    EXPECT_EQ(slideSize(note), SlideSize::wide);
    EXPECT_FALSE(isSlide(note));
    EXPECT_EQ(deckTheme(node(1, R"({"theme": "dark"})")), DeckTheme::dark);
    EXPECT_EQ(deckTheme(node(1, R"({"theme": "night"})")), DeckTheme::light);
    EXPECT_FALSE(hidesNotes(node(1, R"({"hidesNotes": 1})")));
    EXPECT_TRUE(hidesNotes(node(1, R"({"hidesNotes": true})")));
    EXPECT_EQ(notes(node(1, R"({"notes": 3})")), QString());
    // A number may be written as text, but "nan" gives no index; NaN compares false with
    // everything and could not be put in order.
    EXPECT_EQ(slideIndex(node(1, R"({"slideIndex": "2.5"})")), 2.5);
    EXPECT_FALSE(slideIndex(node(1, R"({"slideIndex": "nan"})")));
}

TEST(SlideNodes, SlideImagesAndPages)
{
    // An unusable page (infinite, far too large, or in hex) drops only the page and keeps the
    // image. A fraction is cut, so "2.9" is page 2. An empty image name, or a node that is no
    // slide, gives no image at all.
    const struct {
        const char* props;
        std::optional<SlideImage> image;
    } cases[] = {
        {R"({"slide": "16:9", "image": "a.pdf", "page": 3})", SlideImage{"a.pdf", 3}},
        {R"({"slide": "16:9", "image": "a.pdf", "page": "2.9"})", SlideImage{"a.pdf", 2}},
        {R"({"slide": "16:9", "image": "a.png"})", SlideImage{"a.png", std::nullopt}},
        {R"({"slide": "16:9", "image": "a.pdf", "page": "inf"})", SlideImage{"a.pdf", std::nullopt}},
        {R"({"slide": "16:9", "image": "a.pdf", "page": 1e300})", SlideImage{"a.pdf", std::nullopt}},
        {R"({"slide": "16:9", "image": "a.pdf", "page": "0x10"})", SlideImage{"a.pdf", std::nullopt}},
        {R"({"slide": "16:9", "image": ""})", std::nullopt},
        {R"({"image": "a.png"})", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(slideImage(node(1, c.props)), c.image) << c.props;
}

TEST(BoardSlides, DecksSlidesAndNumbers)
{
    Board board;
    board.nodes = {
        node(1, R"({"deck": true})", {0, 500, 100, 100}),
        node(2, R"({"deck": true})", {0, 0, 100, 100}),
        // Slides of deck 1: tops 24 apart count as one row (left to right), 25 apart do not.
        node(10, R"({"slide": "16:9"})", {300, 24, 10, 10}, 1),
        node(11, R"({"slide": "16:9"})", {100, 0, 10, 10}, 1),
        node(12, R"({"slide": "16:9"})", {0, 49, 10, 10}, 1),
        node(13, R"({"slide": "16:10"})", {0, 0, 10, 10}, 1),
        node(14, R"({"slide": "4:3", "order": 1})", {900, 900, 10, 10}, 2),
        node(15, R"({"slide": "4:3", "order": "0.5"})", {0, 0, 10, 10}, 2),
        // Loose: an ordinary frame's child, a missing parent, and top level slides.
        node(20, R"({})", {0, 0, 10, 10}),
        node(21, R"({"slide": "square"})", {0, 0, 10, 10}, 20),
        node(22, R"({"slide": "square", "slideIndex": 2})", {0, 0, 10, 10}, 99),
        node(23, R"({"slide": "square", "slideIndex": 1})", {50, 0, 10, 10}),
        node(24, R"({"slide": "square"})", {-50, 0, 10, 10}),
        node(30, R"({"text": "inside"})", {0, 0, 1, 1}, 10, NodeKind::note),
    };
    // Decks go by position and not by their place in the list: deck 2 at y 0 comes before deck 1
    // at y 500.
    EXPECT_EQ(ids(decks(board)), (QList<int>{2, 1}));
    // Slide 11 at y 0 and slide 10 at y 24 share a row, so x decides; 12 at y 49 starts the next
    // row. 13 is missing because "16:10" is no slide size.
    EXPECT_EQ(ids(slides(board, uid(1))), (QList<int>{11, 10, 12}));
    EXPECT_EQ(ids(slides(board, uid(2))), (QList<int>{15, 14}));
    // The slideIndex beats the position: 23 (index 1) leads although 24 lies further left. The two
    // without an index follow from left to right, at x -50 and 0.
    EXPECT_EQ(ids(looseSlides(board)), (QList<int>{23, 22, 24, 21}));
    EXPECT_EQ(ids(slides(board)), (QList<int>{15, 14, 11, 10, 12, 23, 22, 24, 21}));

    EXPECT_EQ(deck(board, uid(10))->id, uid(1));
    EXPECT_EQ(deck(board, uid(21)), nullptr);
    EXPECT_EQ(deck(board, uid(22)), nullptr);
    // slideContaining() looks only at ancestors, so slide 10 itself has none, while slide() also
    // accepts the node it is given. For the note 30 both find its parent, 10.
    EXPECT_EQ(slideContaining(board, uid(30))->id, uid(10));
    EXPECT_EQ(slide(board, uid(30))->id, uid(10));
    EXPECT_EQ(slide(board, uid(10))->id, uid(10));
    EXPECT_EQ(slide(board, uid(99)), nullptr);
    EXPECT_EQ(slideContaining(board, uid(10)), nullptr);

    // Numbers count from 1 within the slide's own group: 12 is third in deck 1, and 21 is fourth
    // among the loose slides, not ninth on the board. A note inside a slide has no number.
    EXPECT_EQ(slideNumber(board, uid(12)), 3);
    EXPECT_EQ(slideNumber(board, uid(21)), 4);
    EXPECT_EQ(slideNumber(board, uid(13)), std::nullopt);
    EXPECT_EQ(slideNumber(board, uid(30)), std::nullopt);

    // The flag is set on deck 1 and reaches its slides; deck 2 and the loose slides, which have no
    // such deck above them, keep their notes.
    board.nodes[0].props.insert(QStringLiteral("hidesNotes"), true);
    EXPECT_FALSE(showsNotes(board, uid(10)));
    EXPECT_TRUE(showsNotes(board, uid(14)));
    EXPECT_TRUE(showsNotes(board, uid(21)));
}

TEST(BoardSlides, PresentationSequences)
{
    Board board;
    EXPECT_EQ(presentationSequence(board, std::nullopt), PresentationSequence{});
    board.nodes = {
        node(1, R"({"deck": true})", {0, 0, 10, 10}),
        node(2, R"({"deck": true})", {0, 100, 10, 10}),
        node(10, R"({"slide": "16:9"})", {0, 0, 10, 10}, 2),
        node(11, R"({"slide": "16:9"})", {20, 0, 10, 10}, 2),
        node(20, R"({"slide": "16:9"})", {0, 0, 10, 10}),
        node(21, R"({"slide": "16:9"})", {20, 0, 10, 10}),
        node(30, R"({})", {0, 0, 1, 1}, 11, NodeKind::note),
    };
    const auto sequence = [&](std::optional<int> id) {
        const PresentationSequence s = presentationSequence(board, id ? std::optional(uid(*id)) : std::nullopt);
        return std::pair(ids(s.slides), s.start);
    };
    using Result = std::pair<QList<int>, int>;
    // A deck that is asked for by id is shown even when it is empty; only the fallback below
    // passes over deck 1 to reach deck 2.
    EXPECT_EQ(sequence(1), (Result{{}, 0}));
    EXPECT_EQ(sequence(2), (Result{{10, 11}, 0}));
    // A slide brings its whole group along, the deck's slides or the loose ones, and the start is
    // its zero-based place there.
    EXPECT_EQ(sequence(11), (Result{{10, 11}, 1}));
    EXPECT_EQ(sequence(21), (Result{{20, 21}, 1}));
    EXPECT_EQ(sequence(30), (Result{{10, 11}, 0})); // inside a slide: the first deck with slides
    EXPECT_EQ(sequence(99), (Result{{10, 11}, 0}));
    EXPECT_EQ(sequence(std::nullopt), (Result{{10, 11}, 0}));
    // Removes nodes 10 and 11, so neither deck has slides left and the fallback goes on to the
    // loose ones.
    board.nodes.remove(2, 2);
    EXPECT_EQ(sequence(std::nullopt), (Result{{20, 21}, 0}));
}

TEST(BoardSlides, ParentLoopsEndTheWalk)
{
    Board board;
    // Nodes 1 and 2 are each other's parent and 3 is its own. A walk up the parents that did not
    // notice a repeat would never return.
    board.nodes = {node(1, R"({})", {}, 2), node(2, R"({})", {}, 1), node(3, R"({})", {}, 3)};
    EXPECT_EQ(slideContaining(board, uid(1)), nullptr);
    EXPECT_EQ(slideContaining(board, uid(3)), nullptr);
}

TEST(Slides, PropsOfNewDecksAndSlides)
{
    // The encoded keys are in alphabetical order, so whole texts can be compared whatever the
    // order of insertion.
    EXPECT_EQ(JSONValue(Slides::deckProps(QStringLiteral("D"))).encodedString(),
              QStringLiteral(R"({"deck":true,"gap":64,"layout":"flow","padding":32,"title":"D"})"));
    EXPECT_EQ(JSONValue(Slides::props(SlideSize::a4Portrait, QStringLiteral("S"), FrameLayout::column)).encodedString(),
              QStringLiteral(
                  R"({"layout":"column","padding":40,"sizing":"fixed","slide":"a4-portrait","surface":true,"title":"S"})"));
}

TEST(Slides, FittingAndResizingAtTheAspect)
{
    // The largest frame of the aspect is centred in the box: 1000 wide gives 1000 × 9/16 = 562.5
    // high, and (1000 - 562.5) / 2 = 218.75 is left above it.
    expectNear(Slides::fitted(SlideSize::wide, {0, 0, 1000, 1000}), {0, 218.75, 1000, 562.5});
    expectNear(Slides::fitted(SlideSize::square, {0, 0, 200, 100}), {50, 0, 100, 100});

    // The start has its right edge at 260, its bottom at 190 and its centre at (180, 145); the
    // results are anchored to these. In the top-left case the width grows by 260/160 = 1.63 and
    // the height by 110/90 = 1.22, so width leads: the height is 146.25 and the top 190 - 146.25 =
    // 43.75. With both sides set, x is 260 - 320 = -60.
    const Rect start(100, 100, 160, 90);
    const double a = 16.0 / 9.0;
    const struct {
        Rect proposed;
        bool left, right, top, bottom;
        Rect expected;
    } cases[] = {
        // The right edge alone: width leads, same left edge and vertical centre.
        {{100, 100, 320, 90}, false, true, false, false, {100, 55, 320, 180}},
        // The left edge: anchored on the right.
        {{20, 100, 240, 90}, true, false, false, false, {20, 77.5, 240, 135}},
        // The bottom edge: height leads, centred horizontally, top stays.
        {{100, 100, 160, 180}, false, false, false, true, {20, 100, 320, 180}},
        // The top edge: the bottom stays.
        {{100, 10, 160, 180}, false, false, true, false, {20, 10, 320, 180}},
        // Top-left corner, the width changed more: the opposite corner stays.
        {{0, 80, 260, 110}, true, false, true, false, {0, 43.75, 260, 146.25}},
        // Bottom-right corner, the height changed more.
        {{100, 100, 170, 180}, false, true, false, true, {100, 100, 320, 180}},
        // Both sides: the left flag anchors.
        {{0, 100, 320, 90}, true, true, false, false, {-60, 55, 320, 180}},
    };
    for (const auto& c : cases)
        expectNear(Slides::keepingAspect(c.proposed, start, a, c.left, c.right, c.top, c.bottom), c.expected);
}

TEST(Slides, NotesBand)
{
    // Held in a named local so that the fixed measurer lives through the whole test; the line
    // counts below depend on its constant character width.
    const ScopedTextMeasurer fixed(std::make_shared<FixedTextMeasurer>());
    // 16-point lines are 19.2 high, 20 once rounded up.
    EXPECT_EQ(Slides::notesBand(node(1, R"({"slide": "16:9"})", {0, 0, 960, 540})), 3 * 20 + 36);
    // 30 characters of 8 points wrap at 40 points into six lines.
    const BoardNode narrow = node(1, R"({"slide": "16:9", "notes": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})", {0, 0, 50, 30});
    // Five characters of 8 points fill 40 points, so 30 characters take six lines and pass the
    // three that the slide without notes gets.
    EXPECT_EQ(Slides::notesBand(narrow), 6 * 20 + 36);
    EXPECT_EQ(Slides::notesBand(node(1, R"({"notes": "x"})", {0, 0, 960, 540})), 0);
}

} // namespace slides_tests
