// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/slides/SlidePrint.h"

#include "models/board/BoardModelTestSupport.h"
#include "ui/UiTestSupport.h"

#include "models/board/AIReview.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"
#include "ui/nodes/NodeStyleRendering.h"
#include "ui/slides/SlideSurfaces.h"

#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace slide_print_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

const QColor red(255, 0, 0);

// Replaces the frame's properties as a whole, so nothing that `frame` may have put there is left
// beside the given ones.
BoardNode propsFrame(unsigned n, std::optional<unsigned> parent, Rect rect, JSONObject props)
{
    BoardNode out = frame(n, parent, rect);
    out.props = std::move(props);
    return out;
}

// Pure red and 6 wide, so an edge that is drawn leaves plenty of pixels for `pixelsNear` to count.
BoardEdge redEdge(unsigned n, unsigned from, unsigned to)
{
    BoardEdge out = edge(n, from, to);
    out.color = QStringLiteral("#ff0000");
    out.width = 6;
    return out;
}

// Slide 2 at (40, 80) holds notes 21 and 22 side by side and note 23 reaching past its right
// edge; note 51 lies outside.
Board printBoard(QList<BoardEdge> edges)
{
    // Notes 21 and 22 leave x = 200 to 400 free between them, where an edge shows. The slide ends
    // at x = 40 + 960 = 1000 and note 23 at 1200; note 51 starts at y = 800, below the slide's end
    // at 620.
    return board({propsFrame(2, std::nullopt, Rect(40, 80, 960, 540), {{"slide", "16:9"}}),
                  node(21, NodeKind::note, 2, Rect(80, 120, 120, 96)),
                  node(22, NodeKind::note, 2, Rect(400, 120, 120, 96)),
                  node(23, NodeKind::note, 2, Rect(900, 400, 300, 96)), node(51, NodeKind::note, {}, Rect(80, 800, 120, 96))},
                 std::move(edges));
}

// Counts pixels within a distance of 40 of the colour rather than exact matches, so slightly
// blended pixels at the rim of a stroke or a letter can count too.
int pixelsNear(const QImage& image, const QColor& color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += test::distance(test::pixel(image, x, y), color) < 40 ? 1 : 0;
    return count;
}

// Draws the page with its top left corner at the image's (0, 0). The image starts transparent, so
// a pixel's alpha tells whether something was drawn there, and `size` may exceed the slide to
// catch what spills over. The slide must be on the board, as the node is dereferenced unchecked.
QImage page(BoardModel& model, const QUuid& slide, QSize size = QSize(960, 540))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    SlidePrint::drawPage(model, *model.board().node(slide), painter);
    painter.end();
    return image;
}

TEST(SlidePrintThumbnail, IsTheSlideSizeTimesTheScaleAndNothingForAnEmptySlide)
{
    auto model = makeModel(printBoard({}));
    // The scale multiplies both sides: 960 × 2 by 540 × 2. A slide with nothing in it gives a null
    // image, not a blank one, so callers can tell the two apart.
    const QImage picture = SlidePrint::thumbnail(*model, *model->board().node(id(2)), 2);
    EXPECT_EQ(picture.size(), QSize(1920, 1080));
    auto empty = makeModel(board({propsFrame(2, std::nullopt, Rect(0, 0, 960, 540), {{"slide", "16:9"}})}));
    EXPECT_TRUE(SlidePrint::thumbnail(*empty, *empty->board().node(id(2)), 2).isNull());
}

TEST(SlidePrintEdges, OnlyEdgesAmongTheSlidesNodesAreDrawnAndTheFrameOnesOnlyOnThePage)
{
    struct Row {
        const char* what;
        BoardEdge edge;
        bool inThumbnail;
        bool onPage;
    };
    const Row rows[] = {
        {"between two nested notes", redEdge(90, 21, 22), true, true},
        {"from the slide frame to a note", redEdge(91, 2, 21), false, true},
        {"to a note outside", redEdge(92, 21, 51), false, false},
    };
    // A new model for each row, so one row's edge cannot colour the next row's pictures. The edge
    // that starts at the slide's own frame is the case where thumbnail and page differ.
    for (const Row& row : rows) {
        auto model = makeModel(printBoard({row.edge}));
        const BoardNode slide = *model->board().node(id(2));
        EXPECT_EQ(pixelsNear(SlidePrint::thumbnail(*model, slide, 1), red) > 0, row.inThumbnail) << row.what;
        EXPECT_EQ(pixelsNear(page(*model, id(2)), red) > 0, row.onPage) << row.what;
    }
}

TEST(SlidePrintEdges, AReviewedEdgeTakesTheAIColourInThumbnailsOnlyAndItsLabelKeepsItsOwn)
{
    BoardEdge labelled = redEdge(90, 21, 22);
    // Full blocks fill their cells, so the label's text leaves far more solid red than letters
    // would and can be counted apart from the edge.
    labelled.label = QStringLiteral("████████");
    auto model = makeModel(printBoard({labelled}));
    AIReview review;
    review.edges = IdSet{id(90)};
    model->setReview(review);
    // Resolved for the application's current appearance, so the count does not rest on the test
    // running in light mode.
    const QColor ai = Theme::resolve(Theme::ai(), Appearance::applicationIsDark());
    const QImage thumb = SlidePrint::thumbnail(*model, *model->board().node(id(2)), 1);
    EXPECT_GT(pixelsNear(thumb, ai), 20);
    EXPECT_GT(pixelsNear(thumb, red), 10); // the label's text
    const QImage printed = page(*model, id(2));
    EXPECT_EQ(pixelsNear(printed, ai), 0);
}

TEST(SlidePrintPage, NodesAreCutAtTheSlideEdgeAndTheModelIsPutBack)
{
    // The selection, the viewport and the hover get values of their own, so that leaving them
    // untouched or resetting them can be told apart afterwards.
    auto model = makeModel(printBoard({}));
    model->setSelection({id(21)});
    model->setViewport(CanvasViewport(Size{12, 34}, 0.5));
    model->interaction()->setHoveredID(id(22));
    int exportingChanges = 0;
    QObject::connect(model.get(), &BoardModel::exportingChanged, [&exportingChanges] { ++exportingChanges; });

    const QImage printed = page(*model, id(2), QSize(1200, 700));
    // Note 23 reaches 200 points past the right edge; nothing lands there.
    bool inked = false;
    // Starts at 962, two pixels past the slide's edge at 960, to leave room for a softened border.
    // Both loops end at the first pixel with ink.
    for (int y = 0; y < 700 && !inked; ++y)
        for (int x = 962; x < 1200 && !inked; ++x)
            inked = qAlpha(printed.pixel(x, y)) != 0;
    EXPECT_FALSE(inked);
    // Note 23 begins at (900 - 40, 400 - 80) = (860, 320) on the page and is 96 high, so (900,
    // 380) is inside it.
    EXPECT_NE(qAlpha(printed.pixel(900, 380)), 0); // the part inside is drawn

    EXPECT_EQ(model->selection(), QList<QUuid>{id(21)});
    EXPECT_EQ(model->viewport().offset, (Size{12, 34}));
    EXPECT_EQ(model->viewport().scale, 0.5);
    EXPECT_FALSE(model->exporting());
    // One change when exporting begins and one when it ends. The hover is the exception to putting
    // back: it is cleared by the drawing and stays cleared.
    EXPECT_EQ(exportingChanges, 2);
    EXPECT_FALSE(model->interaction()->hoveredID().has_value());
}

TEST(SlidePrintSurfaces, ALabelIsBackedByTheBaseAndEveryFrameUnderIt)
{
    const QColor base(1, 2, 3);
    const QList<LabelSurface> list{{Rect(0, 0, 100, 100), QColor(10, 0, 0)}, {Rect(50, 50, 100, 100), QColor(20, 0, 0)}};
    // The first frame covers 0 to 100 and the second 50 to 150, so (60, 60) lies in both. The base
    // comes first and the frames follow in list order, and the base remains when no frame contains
    // the point.
    EXPECT_EQ(surfaces(list, Point{60, 60}, base), (QList<QColor>{base, QColor(10, 0, 0), QColor(20, 0, 0)}));
    EXPECT_EQ(surfaces(list, Point{10, 10}, base), (QList<QColor>{base, QColor(10, 0, 0)}));
    EXPECT_EQ(surfaces(list, Point{500, 500}, base), QList<QColor>{base});
}

// Takes the properties as JSON text. Text that does not parse, or is not an object, gives a frame
// with no properties.
BoardNode frameFromJSON(unsigned n, Rect rect, const char* props)
{
    BoardNode out = frame(n, std::nullopt, rect);
    const std::optional<JSONValue> json = JSONValue::parse(QByteArrayView(props));
    out.props = json ? json->objectValue().value_or(JSONObject()) : JSONObject();
    return out;
}

TEST(SlidePrintSurfaces, FramesGiveTheirFillThePaperOfASlideOrTheirTintedColour)
{
    // Frames 2 and 6 are the ones that must give no surface: a fill of none outweighs `surface`,
    // and a frame without properties has nothing to paint.
    auto model = makeModel(board({
        frameFromJSON(1, Rect(0, 0, 100, 100), R"({"style":{"fill":"#102030"}})"),
        frameFromJSON(2, Rect(0, 0, 100, 100), R"({"style":{"fill":"none"},"surface":true})"),
        frameFromJSON(3, Rect(0, 0, 100, 100), R"({"slide":"16:9"})"),
        frameFromJSON(4, Rect(0, 0, 100, 100), R"({"color":"green"})"),
        frameFromJSON(5, Rect(0, 0, 100, 100), R"({"surface":true})"),
        frameFromJSON(6, Rect(0, 0, 100, 100), R"({})"),
    }));
    // A coloured frame shows its note colour at 0.22 of that colour's own alpha, so the alpha is
    // part of the comparison.
    QColor tint = Theme::resolve(Theme::noteFill(QStringLiteral("green")), false);
    tint.setAlphaF(tint.alphaF() * 0.22f);
    const QColor slidePaper = NodeStyleRendering::color(*NodeStyle::StyleColor::token(QStringLiteral("paper")),
                                                        model->state(id(3))->paper(), false);
    const QHash<QUuid, QRgb> expected{
        {id(1), QColor(0x10, 0x20, 0x30).rgba()},
        {id(3), slidePaper.rgba()},
        {id(4), tint.rgba()},
        {id(5), Theme::resolve(Theme::surface(), false).rgba()},
    };
    // The expected list is built in the order of `frameIDs()`, because a hash has no order of its
    // own and the surfaces are compared as a list. Frames absent from the hash are skipped here,
    // so a surface for one of them makes the lists differ.
    QList<QRgb> want;
    for (const QUuid& frameID : model->frameIDs()) {
        if (expected.contains(frameID))
            want.append(expected.value(frameID));
    }
    QList<QRgb> got;
    for (const LabelSurface& surface : labelSurfaces(*model, false))
        got.append(surface.color.rgba());
    EXPECT_EQ(got, want);
}

TEST(SlideThumbPageImage, AnImageSlideInsideTheProjectShowsItsPictureAndNothingElseDoes)
{
    QTemporaryDir project;
    ASSERT_TRUE(project.isValid());
    QImage png(40, 30, QImage::Format_RGB32);
    png.fill(QColor(0, 200, 0));
    ASSERT_TRUE(png.save(project.filePath(QStringLiteral("shot.png"))));
    QTemporaryDir outside;
    // The picture outside really exists. A null image for it below therefore comes from where it
    // lies, not from a missing file.
    ASSERT_TRUE(png.save(outside.filePath(QStringLiteral("far.png"))));
    // A relative path that climbs out of the project folder, so the boundary is tested with a path
    // that looks like one inside the project.
    const QString away = QDir(project.path()).relativeFilePath(outside.filePath(QStringLiteral("far.png")));

    const auto slideShowing = [](const QString& path) {
        return propsFrame(2, std::nullopt, Rect(0, 0, 960, 540), {{"slide", "16:9"}, {"image", path}});
    };
    BoardModel model(board(), person, project.path(), QStringList{});
    const QImage shown = SlideThumb::pageImage(slideShowing(QStringLiteral("shot.png")), model);
    // The size is asserted before a pixel is read, since a null image has no pixel (5, 5).
    ASSERT_EQ(shown.size(), QSize(40, 30));
    EXPECT_EQ(test::pixel(shown, 5, 5), QColor(0, 200, 0));
    EXPECT_TRUE(SlideThumb::pageImage(slideShowing(away), model).isNull());
    EXPECT_TRUE(SlideThumb::pageImage(slideShowing(QStringLiteral("missing.png")), model).isNull());
    EXPECT_TRUE(SlideThumb::pageImage(propsFrame(2, std::nullopt, Rect(0, 0, 960, 540), {{"slide", "16:9"}}), model)
                    .isNull());
}

} // namespace

} // namespace slide_print_tests
