// SPDX-License-Identifier: GPL-3.0-or-later
// A node style turned into drawing: colours on and off slides, gradients, dashes, container
// shapes and the painted container, colour scales and the ink on their fills.
#include "ui/UiTestSupport.h"

#include "domain/slides/SlideLayoutResult.h"
#include "domain/table/TableColorScale.h"
#include "ui/design/Theme.h"
#include "ui/nodes/NodeStyleRendering.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <cmath>
#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace node_style_rendering_tests {

using namespace wexly;
namespace R = wexly::NodeStyleRendering;
using StyleColor = NodeStyle::StyleColor;
using wexly::test::distance;
using wexly::test::pixel;

// Makes a colour that refers to a theme slot by name. The name goes through unchecked, so a case
// can hand in an unknown or an empty one.
StyleColor token(const char* name)
{
    return StyleColor{StyleColor::Token{QString::fromLatin1(name)}};
}

// The cases below pass the light deck with dark = true and the dark deck with dark = false, so a
// colour that followed the app's appearance on a slide would come out wrong.
const DeckStyle lightDeck{DeckTheme::light, DeckAccent::indigo};
const DeckStyle darkDeck{DeckTheme::dark, DeckAccent::teal};

TEST(StyleColorResolution, TokensFollowTheBoardThemeOffSlidesAndTheDeckOnThem)
{
    // An empty paper means the node lies off slides, where `dark` picks the appearance.
    struct Case {
        const char* name;
        StyleColor color;
        R::Paper paper;
        bool dark;
        QColor expected;
    };
    // The fallback for a name without a slot depends on the place: off slides "teal" and "" give
    // the same colour as on-accent, on a deck "teal" gives the ink. Channels are clamped to 0…1
    // with NaN as 0, so (2, -1, NaN) is plain red.
    const QList<Case> cases{
        {"paper off slides", token("paper"), {}, false, Theme::resolve(Theme::canvas(), false)},
        {"ink dark", token("ink"), {}, true, Theme::resolve(Theme::text(), true)},
        {"ink2", token("ink2"), {}, false, Theme::resolve(Theme::text2(), false)},
        {"accent-soft", token("accent-soft"), {}, false, Theme::resolve(Theme::aiBackground(), false)},
        {"card-line", token("card-line"), {}, true, Theme::resolve(Theme::cardLine(), true)},
        {"on-accent off slides", token("on-accent"), {}, false, Theme::resolve(Theme::onAI(), false)},
        {"unknown off slides", token("teal"), {}, false, Theme::resolve(Theme::onAI(), false)},
        {"empty off slides", token(""), {}, true, Theme::resolve(Theme::onAI(), true)},
        {"paper on a light deck", token("paper"), lightDeck, true, Theme::paper()},
        {"paper on a dark deck", token("paper"), darkDeck, false, Theme::paperDark()},
        {"on-accent on a light deck", token("on-accent"), lightDeck, true, QColor(Qt::white)},
        {"on-accent on a dark deck", token("on-accent"), darkDeck, false, QColor(20, 21, 23)},
        // Deck slots from the deck's palette, whatever the app's appearance.
        {"ink on a dark deck", token("ink"), darkDeck, false, QColor::fromRgbF(0.929f, 0.929f, 0.922f)},
        {"accent on a light deck", token("accent"), lightDeck, true, QColor::fromRgbF(0.184f, 0.294f, 0.486f)},
        {"unknown on a deck is its ink", token("teal"), lightDeck, true, Theme::resolve(Theme::text(), false)},
        {"rgba off", StyleColor::rgba(0.2, 0.4, 0.6, 0.5), {}, true, QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f)},
        {"rgba on", StyleColor::rgba(0.2, 0.4, 0.6, 0.5), darkDeck, false, QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f)},
        {"rgba out of range", StyleColor::rgba(2, -1, std::numeric_limits<double>::quiet_NaN(), 1), {}, false,
         QColor::fromRgbF(1, 0, 0, 1)},
    };
    // Compared as 8-bit channels, so the float rounding inside QColor does not count as a
    // difference.
    for (const Case& c : cases)
        EXPECT_EQ(R::color(c.color, c.paper, c.dark).rgba(), c.expected.rgba()) << c.name;

    // The slot table by itself knows no paper: "paper" falls to the ink like an unknown name. The
    // paper cases above therefore need R::color to treat that name apart from this lookup.
    const QList<std::pair<const char*, SlideColor>> deckSlots{
        {"ink", SlideColor::ink},         {"ink2", SlideColor::ink2},
        {"ink3", SlideColor::ink3},       {"accent", SlideColor::accent},
        {"accent-soft", SlideColor::accentSoft}, {"accent-mid", SlideColor::accentMid},
        {"rule", SlideColor::rule},       {"card", SlideColor::card},
        {"card-line", SlideColor::cardLine}, {"paper", SlideColor::ink},
        {"", SlideColor::ink},
    };
    for (const auto& [name, slot] : deckSlots)
        EXPECT_EQ(R::slideColor(QString::fromLatin1(name)), slot) << name;
}

TEST(StylePaints, GradientsRunAcrossTheFilledBoundsAtTheirAngle)
{
    // Start and end are in the unit square of the filled bounds, with y growing downwards.
    struct Case {
        double angle;
        QPointF start, end;
    };
    // The angle turns clockwise from straight up: 0 runs from the bottom edge (y = 1) to the top
    // (y = 0), 90 from left to right.
    const QList<Case> cases{
        {90, {0, 0.5}, {1, 0.5}},
        {0, {0.5, 1}, {0.5, 0}},
        {180, {0.5, 0}, {0.5, 1}},
        {270, {1, 0.5}, {0, 0.5}},
    };
    for (const Case& c : cases) {
        NodeStyle::Paint paint{NodeStyle::Paint::Linear{
            c.angle, {{StyleColor::rgba(1, 0, 0), 0}, {StyleColor::rgba(0, 0, 1), 1}}}};
        const QBrush brush = R::shapeStyle(paint, {}, false);
        // Has to stop the test on failure, since the cast below is valid for a linear gradient
        // alone.
        ASSERT_EQ(brush.style(), Qt::LinearGradientPattern) << c.angle;
        // The pointer leads into the brush's own data, so the brush must outlive it.
        const auto* gradient = static_cast<const QLinearGradient*>(brush.gradient());
        // In ObjectMode the 0…1 coordinates stretch over the bounds of whatever is filled, so one
        // brush fits a box of any size and place.
        EXPECT_EQ(gradient->coordinateMode(), QGradient::ObjectMode);
        EXPECT_NEAR(gradient->start().x(), c.start.x(), 1e-9) << c.angle;
        EXPECT_NEAR(gradient->start().y(), c.start.y(), 1e-9) << c.angle;
        EXPECT_NEAR(gradient->finalStop().x(), c.end.x(), 1e-9) << c.angle;
        EXPECT_NEAR(gradient->finalStop().y(), c.end.y(), 1e-9) << c.angle;
    }

    // The 90° gradient drawn into a box far from the origin: red at its left edge, blue at its right.
    QImage image(300, 100, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.translate(100, 20);
        NodeStyle::Paint paint{
            NodeStyle::Paint::Linear{90, {{StyleColor::rgba(1, 0, 0), 0}, {StyleColor::rgba(0, 0, 1), 1}}}};
        // After the translation the box covers columns 100 to 199 and rows 20 to 69 of the
        // picture.
        painter.fillRect(QRectF(0, 0, 100, 50), R::shapeStyle(paint, {}, false));
    }
    // A pixel is coloured at its centre: column 100 lies 0.5 % into the gradient and column 199
    // lies 99.5 %, about one step of 255 away from the pure colours.
    EXPECT_LE(distance(pixel(image, 100, 40), Qt::red), 8);
    EXPECT_LE(distance(pixel(image, 199, 40), Qt::blue), 8);

    // Bad stop lists: none is an empty gradient; non-finite positions drop; at most 64 stay.
    NodeStyle::Paint::Linear many{std::numeric_limits<double>::infinity(), {}};
    for (int i = 0; i < 200; ++i)
        many.stops.append({StyleColor::rgba(0, 0, 0), i % 2 ? std::numeric_limits<double>::quiet_NaN() : i / 200.0});
    const QBrush bounded = R::shapeStyle(NodeStyle::Paint{many}, {}, false);
    // Of the 200 stops the odd ones are NaN, which leaves 100 finite ones at different positions.
    // That is still above the limit, so the count shows the cap at work and not just the dropping
    // of bad stops. The infinite angle must not prevent a gradient either.
    EXPECT_EQ(bounded.gradient()->stops().size(), R::mostStops);
    const QBrush empty = R::shapeStyle(NodeStyle::Paint{NodeStyle::Paint::Linear{45, {}}}, {}, false);
    ASSERT_EQ(empty.style(), Qt::LinearGradientPattern);
    // Checks the alpha and not merely that nothing is filled: the colour of a default QBrush is
    // opaque black, which would fail here.
    EXPECT_EQ(R::shapeStyle(NodeStyle::Paint{NodeStyle::Paint::None{}}, {}, false).color().alpha(), 0);
}

// QPen keeps dash lengths as multiples of its width, while the style's pattern is in points. The
// conversion divides by the width, and the test multiplies back to compare.
TEST(StyleStrokes, DashesAreInPointsAndThePenCountsThemInWidths)
{
    using Dash = NodeStyle::Stroke::Dash;
    struct Case {
        double width;
        Dash dash;
        QList<double> points;
        Qt::PenCapStyle cap;
    };
    // Dashes are three widths on and two off, dots 0.01 on and two widths off, with 2 as the least
    // for those lengths. Width 4 gives 12 and 8; width 0.5 would give 1.5 and 1, so both become 2.
    // The 0.01 dash shows as a round dot only because of the round cap.
    const QList<Case> cases{
        {0.5, Dash::dashed, {2, 2}, Qt::FlatCap},
        {4, Dash::dashed, {12, 8}, Qt::FlatCap},
        {3, Dash::dotted, {0.01, 6}, Qt::RoundCap},
        {0.5, Dash::dotted, {0.01, 2}, Qt::RoundCap},
        {2, Dash::solid, {}, Qt::FlatCap},
    };
    for (const Case& c : cases) {
        const NodeStyle::Stroke stroke{StyleColor::rgba(0, 0, 0), c.width, c.dash};
        EXPECT_EQ(R::dashPattern(stroke), c.points) << c.width;
        const QPen pen = R::strokeStyle(stroke, Qt::black);
        EXPECT_EQ(pen.widthF(), c.width);
        EXPECT_EQ(pen.capStyle(), c.cap);
        // Join and limit have to be set explicitly, as a QPen starts out with a bevel join and a
        // miter limit of 2.
        EXPECT_EQ(pen.joinStyle(), Qt::MiterJoin);
        EXPECT_EQ(pen.miterLimit(), 10);
        // Stays empty for a solid pen, to match the empty list of points in its case.
        QList<double> drawn;
        if (pen.style() != Qt::SolidLine) {
            // Width 4 is held as 3 and 2 in the pen, and 3 × 4 and 2 × 4 give back the 12 and 8
            // points.
            for (qreal w : pen.dashPattern())
                drawn.append(w * c.width);
        }
        // Stops before the loop, which indexes both lists by the same counter.
        ASSERT_EQ(drawn.size(), c.points.size()) << c.width;
        for (qsizetype i = 0; i < drawn.size(); ++i)
            EXPECT_NEAR(drawn[i], c.points[i], 1e-9) << c.width;
    }
    // Without a usable width there must be no pen at all: Qt draws a pen of width 0 as a cosmetic
    // line one pixel wide.
    for (double width : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(R::strokeStyle({StyleColor::rgba(0, 0, 0), width, Dash::dashed}, Qt::black).style(), Qt::NoPen);
}

// A container is drawn when the style says something about fill, stroke or shadow, even if that is
// "nothing". Text size and opacity alone do not call for one.
TEST(StyleContainers, TheDecisionAndTheCornersOfTheShape)
{
    NodeStyle none;
    EXPECT_FALSE(R::drawsContainer(none));
    NodeStyle fontOnly;
    fontOnly.size = 20;
    fontOnly.opacity = 0.5;
    EXPECT_FALSE(R::drawsContainer(fontOnly));
    NodeStyle noShadow;
    // Declining a shadow is a choice about the container, so it counts like a shadow that is set.
    noShadow.shadowNone = true;
    EXPECT_TRUE(R::drawsContainer(noShadow));
    NodeStyle clear;
    // A fill that is set to None differs from a fill that is not set: the first asks for a
    // container, the second leaves the decision to the rest of the style.
    clear.fill = NodeStyle::Paint{NodeStyle::Paint::None{}};
    EXPECT_TRUE(R::drawsContainer(clear));
    NodeStyle shadowed;
    shadowed.shadows.append(NodeStyle::Shadow{});
    EXPECT_TRUE(R::drawsContainer(shadowed));

    // Corners: a square corner keeps its point; a rounded one leaves it empty; radii beyond half
    // the smaller side clamp, so the shape stays inside its rectangle.
    const QRectF box(10, 10, 100, 40);
    NodeStyle corners;
    // The order is top left, top right, bottom right, bottom left. The box is 40 high, so both 30
    // and 1000 are cut to 20.
    corners.radius = NodeStyle::Radius(0, 30, 0, 1000);
    const QPainterPath shape = R::containerShape(corners, box, 4);
    EXPECT_TRUE(shape.contains(QPointF(10.2, 10.2)));
    EXPECT_FALSE(shape.contains(QPointF(109.5, 10.5)));
    EXPECT_TRUE(shape.contains(QPointF(109.8, 49.8)));
    EXPECT_FALSE(shape.contains(QPointF(10.5, 49.5)));
    // The small margin allows for rounding in the curve's control points.
    EXPECT_TRUE(box.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(shape.boundingRect()));
    EXPECT_TRUE(shape.contains(box.center()));
    // Without a style radius the default is used at all four corners.
    const QPainterPath plain = R::containerShape(none, box, 6);
    // With radius 6 the corner's centre is (16, 16); (10.3, 10.3) is about 8.1 away from it and so
    // outside the curve.
    EXPECT_FALSE(plain.contains(QPointF(10.3, 10.3)));
    EXPECT_TRUE(plain.contains(QPointF(16, 16)));
    EXPECT_TRUE(R::roundedRect(QRectF(0, 0, 0, 10), NodeStyle::Radius(4)).isEmpty());
    NodeStyle bad;
    bad.radius = NodeStyle::Radius(std::numeric_limits<double>::quiet_NaN());
    // A NaN radius means a square corner and not the default of 4: with 4 this point would lie
    // about 5.5 from the corner's centre and be left out.
    EXPECT_TRUE(R::containerShape(bad, box, 4).contains(QPointF(10.1, 10.1)));
}

TEST(StyleContainers, PaintsFillShadowsAndStrokeWithTheFallbacks)
{
    const auto draw = [](const R::StyledContainer& container) {
        QImage image(200, 140, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        R::paint(painter, container, false);
        return image;
    };
    // Covers x 50 to 150 and y 30 to 90, which leaves room on the right and below for shadows
    // moved by 30.
    const QRectF box(50, 30, 100, 60);
    // The style is empty, so the green brush and the blue pen given here are what must show.
    R::StyledContainer fallback{NodeStyle(), R::roundedRect(box, NodeStyle::Radius(4)), {}, QBrush(Qt::green),
                                QPen(Qt::blue, 4)};
    QImage image = draw(fallback);
    EXPECT_LE(distance(pixel(image, 100, 60), Qt::green), 2);
    // The stroke is centred on the edge at y = 30: a width of 4 covers 28 to 32, and row 31 lies
    // wholly within it.
    EXPECT_LE(distance(pixel(image, 100, 31), Qt::blue), 2);

    // The style wins over both fallbacks; its shadows both draw (the spread changes nothing).
    NodeStyle style;
    style.fill = NodeStyle::Paint{NodeStyle::Paint::Color{StyleColor::rgba(1, 0, 0)}};
    style.stroke = NodeStyle::Stroke{StyleColor::rgba(0, 0, 0), 2, NodeStyle::Stroke::Dash::solid};
    // A shadow is x, y, blur, spread and colour. The blue one lands on x 80 to 180, the green one
    // on y 60 to 120, so each shows beyond the box on a side of its own.
    style.shadows = {{30, 0, 0, 0, StyleColor::rgba(0, 0, 1)}, {0, 30, 0, 50, StyleColor::rgba(0, 1, 0)}};
    R::StyledContainer styled = fallback;
    styled.style = style;
    image = draw(styled);
    EXPECT_LE(distance(pixel(image, 100, 60), Qt::red), 2);
    EXPECT_LE(distance(pixel(image, 100, 30), Qt::black), 40);
    EXPECT_LE(distance(pixel(image, 170, 60), Qt::blue), 8);
    EXPECT_LE(distance(pixel(image, 100, 110), Qt::green), 8);
    // A spread of 50 would carry the green shadow down to y = 170; without it the shadow ends at
    // 120 and this row stays white.
    EXPECT_EQ(pixel(image, 100, 125), QColor(Qt::white)); // no spread below the shadow

    // Agent-written extremes: huge blurs, non-finite offsets and many shadows draw bounded.
    NodeStyle wild;
    // Every third shadow has an infinite y offset, and all of them ask for a blur far above the
    // limit.
    for (int i = 0; i < 50; ++i)
        wild.shadows.append({double(i), i % 3 ? 1.0 : std::numeric_limits<double>::infinity(), 1e9, 0,
                             StyleColor::rgba(0, 0, 0, 0.1)});
    const QList<NodeStyle::Shadow> drawn = R::drawnShadows(wild);
    EXPECT_EQ(drawn.size(), R::mostShadows);
    for (const NodeStyle::Shadow& shadow : drawn) {
        EXPECT_TRUE(std::isfinite(shadow.y));
        EXPECT_EQ(shadow.blur, R::largestBlur);
    }
    // No pixel is checked here; the drawing only has to finish.
    styled.style = wild;
    (void)draw(styled);
}

TEST(StyleColorScale, MixesPerceptuallyAndPicksTheInk)
{
    // White is the low end and blue the high end. No middle colour is set yet, so the scale is one
    // straight mix.
    TableColorScale scale{StyleColor::rgba(1, 1, 1), StyleColor::rgba(0, 0, 1), std::nullopt, std::nullopt,
                          std::nullopt};
    // The ends must survive the conversion to OKLab and back exactly in 8 bits, hence equality and
    // no tolerance.
    EXPECT_EQ(R::scaleColor(scale, 0, {}, false).rgba(), QColor(Qt::white).rgba());
    EXPECT_EQ(R::scaleColor(scale, 1, {}, false).rgba(), QColor(Qt::blue).rgba());
    // Half way from black to white in OKLab is lightness 0.5, darker than the sRGB midpoint.
    EXPECT_LE(distance(R::mix(Qt::black, Qt::white, 0.5), QColor(99, 99, 99)), 1);
    // A middle colour sits at 0.5 and splits the scale in two halves; the ends keep their colours.
    scale.mid = StyleColor::rgba(1, 0, 0);
    EXPECT_EQ(R::scaleColor(scale, 0.5, {}, false).rgba(), QColor(Qt::red).rgba());
    EXPECT_EQ(R::scaleColor(scale, 0, {}, false).rgba(), QColor(Qt::white).rgba());
    EXPECT_EQ(R::scaleColor(scale, 1, {}, false).rgba(), QColor(Qt::blue).rgba());
    // A NaN position counts as 0 and gives the first colour.
    EXPECT_EQ(R::mix(Qt::black, Qt::white, std::numeric_limits<double>::quiet_NaN()).rgba(), QColor(Qt::black).rgba());
    // Round trip through OKLab keeps a colour.
    EXPECT_LE(distance(R::mix(QColor(30, 140, 200), QColor(30, 140, 200), 0.5), QColor(30, 140, 200)), 1);

    const QColor dark = QColor::fromRgbF(0.1f, 0.1f, 0.12f, 1);
    EXPECT_EQ(R::ink(Qt::white).rgba(), dark.rgba());
    EXPECT_EQ(R::ink(Qt::black).rgba(), QColor(Qt::white).rgba());
    // The limit itself belongs to the dark ink.
    EXPECT_EQ(R::ink(QColor::fromRgbF(0.5f, 0.5f, 0.5f)).rgba(), dark.rgba()); // L exactly 0.5
    // This lightness is not the OKLab one used for mixing. Grey 99 is already half way in OKLab,
    // yet the lighter 0.49 (about 125 of 255) still takes white ink here.
    EXPECT_EQ(R::ink(QColor::fromRgbF(0.49f, 0.49f, 0.49f)).rgba(), QColor(Qt::white).rgba());
}

} // namespace node_style_rendering_tests
