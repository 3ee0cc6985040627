// SPDX-License-Identifier: GPL-3.0-or-later
// The node views: the bodies of every kind drawn offscreen against golden pictures, and the
// cases where a body's look is a rule (placeholders, opacity and the pin, outlines, titles).
#include "support/BuildPaths.h"
#include "support/Goldens.h"
#include "ui/PictureGoldens.h"
#include "ui/UiTestSupport.h"

#include "domain/json/JSONValue.h"
#include "domain/content/BoardText.h"
#include "domain/content/NoteMetrics.h"
#include "domain/table/TableSizing.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelTestSupport.h"
#include "models/board/NodeState.h"
#include "services/localization/UIText.h"
#include "services/tools/SlideWebRenderer.h"
#include "ui/design/Theme.h"
#include "ui/nodes/NodeBodies.h"
#include "ui/nodes/NodeView.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <functional>
#include <memory>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace node_view_tests {

using namespace wexly;
using wexly::test::distance;
using wexly::test::pixel;

// Builds a node straight from its JSON props, without a board. Props that do not parse fail the
// test through EXPECT, but the node still comes back with an empty object, so the caller can go
// on.
BoardNode make(int id, NodeKind kind, Rect frame, const char* props = "{}")
{
    BoardNode node;
    // The number becomes the first field of the id: equal numbers give equal ids, and a test's
    // nodes keep their ids from run to run.
    node.id = QUuid(uint(id), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    node.kind = kind;
    node.frame = frame;
    const std::optional<JSONValue> json = JSONValue::parse(QByteArrayView(props));
    EXPECT_TRUE(json) << props;
    // JSON that parses but is not an object also ends as empty props, and that case is not
    // reported.
    node.props = json ? json->objectValue().value_or(JSONObject()) : JSONObject();
    return node;
}

// One node with the state it is drawn in. Without a paper it lies on the board, off any deck.
struct Drawn {
    BoardNode node;
    std::optional<DeckStyle> paper = std::nullopt;
    bool selected = false;
    bool lifted = false;
};

// Nodes drawn at a scale into a picture of the given size, on the canvas colour (or on the
// paper of the deck they lie in).
QImage draw(const QList<Drawn>& nodes, double scale, bool dark, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    // The ground follows the first node's paper, so nodes drawn in one call should share a paper.
    // An empty list gets the canvas colour.
    const std::optional<DeckStyle> deck = nodes.isEmpty() ? std::nullopt : nodes.first().paper;
    image.fill(deck ? (deck->theme == DeckTheme::dark ? Theme::paperDark() : Theme::paper())
                    : Theme::resolve(Theme::canvas(), dark));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    RenderContext context;
    // The two limits split the scales into three levels of detail: 1.0 sets neither flag, 0.3 sets
    // pictures alone, and 0.15 sets both.
    context.boardSimple = scale < 0.2;
    context.boardPictures = scale < 0.75;
    context.dark = dark;
    // The visible part is in board units, so the picture's size is divided by the scale: 276
    // pixels at 0.3 are 920 units.
    context.visible = Rect(0, 0, size.width() / scale, size.height() / scale);
    for (const Drawn& d : nodes) {
        // A fresh state for every node, so nothing set for one carries over to the next.
        NodeState state(d.node);
        state.setPaper(d.paper);
        state.setIsSelected(d.selected);
        state.setIsLifted(d.lifted);
        NodeView::paint(painter, state, context);
    }
    return image;
}

// Light appearance at scale 1, so that board units and picture pixels are the same and tests can
// probe a pixel by its frame coordinates.
QImage drawOne(const BoardNode& node, QSize size = {160, 120})
{
    return draw({{node}}, 1, false, size);
}

// The result is a share from 0 to 1: a limit of 0.004 lets 0.4 % of the pixels differ.
double differing(const QImage& a, const QImage& b) { return test::differingShare(a, b); }

// One of every kind, and the looks that differ within a kind, laid out on a grid.
QList<Drawn> gallery(const std::optional<DeckStyle>& paper)
{
    QList<Drawn> nodes;
    // Ids follow the order in which nodes are added.
    int id = 1;
    // Cells are 180 apart across and 130 down. The last one ends at x = 890 and y = 640, inside
    // the 920 × 670 sheet that the golden test draws; another row or column needs a larger sheet
    // there.
    const auto at = [&](int column, int row, double w = 150, double h = 100) {
        return Rect(20 + column * 180, 20 + row * 130, w, h);
    };
    const auto add = [&](NodeKind kind, Rect frame, const char* props, bool selected = false) {
        nodes.append({make(id++, kind, frame, props), paper, selected});
    };
    add(NodeKind::note, at(0, 0), R"({"text":"付箋の文字","color":"yellow"})");
    add(NodeKind::note, at(1, 0), R"({"text":"","color":"blue"})");
    add(NodeKind::note, at(2, 0),
        R"j({"text":"styled","style":{"fill":{"linear":{"angle":90,"stops":[["#ff0000",0],["#0000ff",1]]}},"stroke":{"color":"var(--ink)","width":2,"style":"dashed"},"radius":[0,12,0,12]}})j");
    add(NodeKind::text, at(3, 0, 150, 40), R"({"text":"見出しの文字"})");
    add(NodeKind::text, at(4, 0, 150, 40), R"({"text":""})");
    add(NodeKind::shape, at(0, 1), R"({"shape":"rect","text":"四角"})");
    // The one selected node of the gallery, so the goldens also hold the look of a selection.
    add(NodeKind::shape, at(1, 1), R"({"shape":"rounded","color":"accent","text":"角丸"})", true);
    add(NodeKind::shape, at(2, 1), R"({"shape":"ellipse","text":""})");
    add(NodeKind::shape, at(3, 1), R"({"shape":"diamond","text":"ひし形"})");
    add(NodeKind::shape, at(4, 1), R"({"shape":"rounded","icon":"Lucide:Star ","text":"星","subtitle":"icon"})");
    add(NodeKind::frame, at(0, 2), R"({"title":"見出し"})");
    add(NodeKind::frame, at(1, 2), R"({"role":"group"})");
    add(NodeKind::frame, at(2, 2), R"({"preset":"card"})");
    add(NodeKind::frame, at(3, 2), R"({"color":"green","style":{"shadow":[{"x":0,"y":4,"blur":12,"color":"#00000040"}]}})");
    add(NodeKind::box, at(4, 2), R"({})");
    add(NodeKind::table, at(0, 3, 150, 110),
        R"({"cells":[["名前","数"],["a","1"],["b","20"]],"header":"row","colorScale":{"low":"#ffffff","high":"#3355ff"}})");
    nodes.append({make(id++, NodeKind::entity, at(1, 3, 150, 110),
                       R"({"title":"users","columns":[{"name":"id","type":"bigint","key":"pk"},{"name":"name","type":"text"}]})"),
                  paper});
    add(NodeKind::fileCard, at(2, 3, 150, 60), R"({"path":"docs/readme.md"})");
    add(NodeKind::image, at(3, 3), R"({"path":"../outside.png"})");
    add(NodeKind::question, at(4, 3), R"({"text":"どちらにしますか"})");
    // Charts and databases get no props at all: their pictures show the body without data.
    add(NodeKind::chart, at(0, 4), R"({})");
    add(NodeKind::database, at(1, 4), R"({})");
    add(NodeKind::action, at(2, 4), R"({"text":"実行"})");
    // Built by hand because pinned is a field of the node and not one of its props, which is all
    // that `add` can set.
    BoardNode pinned = make(id++, NodeKind::note, at(3, 4), R"({"text":"固定"})");
    pinned.pinned = true;
    nodes.append({pinned, paper});
    // A numbered list with a nested second line: the tab is its depth.
    add(NodeKind::text, at(4, 4, 150, 100), R"({"text":"a\n\tb\nc","list":"number"})");
    return nodes;
}

TEST(NodeViewPictures, EveryKindAtThreeScalesInEachAppearance)
{
    const QString folder = build::testData("/fixtures/nodes");
    // QImage::save does not create folders, so the folder must exist before goldens are written.
    QDir().mkpath(folder);
    const DeckStyle darkDeck{DeckTheme::dark, DeckAccent::indigo};
    struct Case {
        const char* name;
        bool dark;
        std::optional<DeckStyle> paper;
    };
    // The deck look pairs a dark deck with the light appearance, so its picture shows whether the
    // bodies follow the deck.
    const QList<Case> looks{{"light", false, {}}, {"dark", true, {}}, {"deck", false, darkDeck}};
    for (const Case& look : looks) {
        // One scale for each level of detail set in draw().
        for (const double scale : {1.0, 0.3, 0.15}) {
            // Rounded up so that a part of a pixel at the edge is not cut: at 0.15 the sheet of
            // 920 × 670 becomes 138 × 101.
            const QSize size(int(std::ceil(920 * scale)), int(std::ceil(670 * scale)));
            const QImage image = draw(gallery(look.paper), scale, look.dark, size);
            const QString path = QStringLiteral("%1/gallery-%2-%3.png").arg(folder, look.name).arg(int(scale * 100));
            // In update mode the pictures are written and nothing is compared, so a pass in that
            // mode says nothing about the look.
            if (test::updatingGoldens()) {
                ASSERT_TRUE(image.save(path));
                continue;
            }
            // A PNG may load in another pixel format, so both sides are brought to the same one. A
            // missing file stays a null image through the conversion and is caught next.
            const QImage golden = QImage(path).convertToFormat(QImage::Format_ARGB32);
            ASSERT_FALSE(golden.isNull()) << path.toStdString();
            // Text rasterising may move a few edge pixels; the bodies may not.
            EXPECT_LE(differing(image, golden), 0.004) << path.toStdString();
        }
    }
}

TEST(NodeViewBodies, EmptyTextsShowTheirPlaceholderFaintly)
{
    // "付箋" and "テキスト" in the text colour at 0.35, in the interface's language: drawn the
    // same as that text in that colour.
    struct Case {
        const char* name;
        NodeKind kind;
        const char* placeholder;
        QColor colour;
    };
    // For the note the faint colour is blended with the yellow fill into an opaque one; for the
    // text it keeps its alpha.
    const QColor note = test::over(NodeBodies::withAlpha(Theme::noteText(), 0.35),
                                   Theme::resolve(Theme::noteFill(QStringLiteral("yellow")), false));
    const QColor text = NodeBodies::withAlpha(Theme::resolve(Theme::text(), false), 0.35);
    // Writes the alpha last, as the style's colours have it. QColor's own names with alpha put it
    // first.
    const auto css = [](const QColor& c) {
        return QString::asprintf("#%02x%02x%02x%02x", c.red(), c.green(), c.blue(), c.alpha());
    };
    const QList<Case> cases{{"note", NodeKind::note, "付箋", note}, {"text", NodeKind::text, "テキスト", text}};
    // The language is shared by the whole process. The guard sets it back to Japanese on any way
    // out, so later tests do not run in English.
    const auto japanese = qScopeGuard([] { UIText::setLanguage(QStringLiteral("ja")); });
    for (const char* language : {"ja", "en"}) {
        UIText::setLanguage(QString::fromLatin1(language));
        for (const Case& c : cases) {
            // The Japanese text is the key of the lookup, and the result is what the interface
            // shows in the current language.
            const QString shown = UIText::l(QString::fromUtf8(c.placeholder));
            // Both values are filled in by a single arg call, so a percent sign in the first
            // cannot be taken for a place marker. The text is not escaped, so it must hold no
            // quotes or backslashes.
            const QByteArray written =
                QStringLiteral(R"({"text":"%1","style":{"color":"%2"}})").arg(shown, css(c.colour)).toUtf8();
            const std::string name = std::string(c.name) + " in " + language;
            const QImage empty = drawOne(make(1, c.kind, Rect(10, 10, 140, 100), R"({"text":""})"));
            EXPECT_LE(differing(empty, drawOne(make(1, c.kind, Rect(10, 10, 140, 100), written.constData()))), 0.001)
                << name;
            // Two spaces are text, so no placeholder may show. This also proves that the equal
            // pictures above are not just two blank bodies.
            EXPECT_GT(differing(empty, drawOne(make(1, c.kind, Rect(10, 10, 140, 100), R"({"text":"  "})"))), 0.001)
                << name;
        }
    }
}

TEST(NodeViewBodies, AnEntityHeaderShowsItsTitleOrThePlaceholder)
{
    // The header's ink: the pixel farthest from the card's surface within the header row.
    const auto ink = [](const QImage& image) {
        // The ground is sampled 4 units inside the left edge of the card, to the left of the
        // columns searched below.
        const QColor ground = pixel(image, 14, 24);
        QColor farthest = ground;
        for (int y = 12; y < 44; ++y)
            for (int x = 22; x < 150; ++x)
                if (distance(pixel(image, x, y), ground) > distance(farthest, ground))
                    farthest = pixel(image, x, y);
        // Gives the colour together with its distance, so a test can ask both whether anything is
        // drawn and in which colour.
        return std::pair{farthest, distance(farthest, ground)};
    };
    const Rect frame(10, 10, 140, 100);
    // The columns are the same in all three cards, so the pictures can differ only through the
    // title.
    const char* columns = R"("columns":[{"name":"id","type":"bigint","key":"pk"}])";
    // The joined bytes live until the end of the statement, which is enough because make() parses
    // them at once.
    const QImage users = drawOne(make(1, NodeKind::entity, frame, QByteArray(R"({"title":"users",)").append(columns).append('}')));
    const QImage orders = drawOne(make(1, NodeKind::entity, frame, QByteArray(R"({"title":"orders",)").append(columns).append('}')));
    const QImage unnamed = drawOne(make(1, NodeKind::entity, frame, QByteArray("{").append(columns).append('}')));
    // The name is drawn, and it is the name: two names differ in the header.
    EXPECT_GT(ink(users).second, 200);
    // Strong ink alone could be any text or icon; only a difference between the two names shows
    // that the title itself is drawn.
    EXPECT_GT(differing(users, orders), 0.002);
    // Without a title the placeholder shows, in the tertiary colour rather than the text's.
    const auto [placeholder, strength] = ink(unnamed);
    EXPECT_GT(strength, 60);
    EXPECT_GT(differing(users, unnamed), 0.002);
    // Asks which colour is nearer and not for a match, because thin antialiased strokes may not
    // reach their full colour.
    EXPECT_LT(distance(placeholder, Theme::resolve(Theme::text3(), false)),
              distance(placeholder, Theme::resolve(Theme::text(), false)));
    EXPECT_LT(distance(ink(users).first, Theme::resolve(Theme::text(), false)), 40);
}

TEST(NodeViewBodies, AnAutoSizedTextShowsAllOfItselfInItsMeasuredFrameAtEveryZoom)
{
    // The ink of a picture: the box of the pixels that differ from its corner.
    const auto inkBox = [](const QImage& image) {
        // The corner lies outside the frame, which starts at (10, 10), so this is the canvas.
        const QColor ground = pixel(image, 0, 0);
        // A null QRect united with a pixel gives just that pixel, so the first hit needs no
        // special case and a picture without ink stays empty.
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (distance(pixel(image, x, y), ground) > 40)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    // The samples include descenders, wide capitals, Japanese and the empty text, which shows its
    // placeholder.
    for (const char* written : {"Label A", "gjpqy", "Hello, world WWW", "見出しの文字", ""}) {
        BoardNode node = make(1, NodeKind::text, Rect(0, 0, 10, 10), R"({"sizing":"auto"})");
        node.props.insert(QStringLiteral("text"), QString::fromUtf8(written));
        // An empty text is measured as the Japanese placeholder, so this test relies on the
        // interface language being Japanese.
        const QString measured = *written ? node.text() : QStringLiteral("テキスト");
        const Size size = BoardText::autoSize(measured, node.props);
        node.frame = Rect(10, 10, size.width, size.height);
        // The same text in a frame far wider and taller than it needs: nothing of it is cut.
        BoardNode roomy = node;
        // The size must be fixed here, so that the wide frame is kept and not fitted to the text
        // again.
        roomy.props.insert(QStringLiteral("sizing"), QStringLiteral("fixed"));
        roomy.props.insert(QStringLiteral("text"), measured);
        roomy.frame = Rect(10, 10, size.width + 300, size.height + 60);
        for (const double scale : {0.5, 1.0, 2.0, 3.0}) {
            // Both nodes are drawn into pictures of this size, with 30 units to spare beyond the
            // wide frame, so their ink boxes share one coordinate system.
            const QSize pixels(int((size.width + 340) * scale), int((size.height + 100) * scale));
            const QRect ink = inkBox(draw({{node}}, scale, false, pixels));
            const QRect whole = inkBox(draw({{roomy}}, scale, false, pixels));
            const QRectF frame(10 * scale, 10 * scale, size.width * scale, size.height * scale);
            const std::string name = std::string(written) + " at " + std::to_string(scale);
            // Without ink in the roomy picture the edges below would compare nothing.
            ASSERT_FALSE(whole.isEmpty()) << name;
            // Rasterised at another spot of a pixel, an edge may move by one.
            for (const auto& [drawn, free] : {std::pair{ink.left(), whole.left()}, {ink.right(), whole.right()},
                                              {ink.top(), whole.top()}, {ink.bottom(), whole.bottom()}})
                EXPECT_LE(std::abs(drawn - free), 1) << name;
            // The measured frame holds what is drawn, to a pixel of antialiasing.
            EXPECT_LE(ink.right(), frame.right() + 1) << name;
            // QRect::bottom() is the last row inside the box, not the one after it, and the 1
            // allows for a blurred edge.
            EXPECT_LE(ink.bottom(), frame.bottom() + 1) << name;
            EXPECT_GE(ink.left(), frame.left() - 1) << name;
            EXPECT_GE(ink.top(), frame.top() - 1) << name;
        }
    }
}

TEST(NodeViewBodies, NotesAndShapesFittedToTheirTextShowAllOfItAtEveryZoom)
{
    // The ink of a picture: the box of the pixels far from the body's colour.
    const auto inkBox = [](const QImage& image, const QColor& ground) {
        // The ground is handed in here, as the text lies on the body's fill and not on the canvas.
        // The higher limit of 120 keeps pale lines and edges out of the box.
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (distance(pixel(image, x, y), ground) > 120)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    struct Case {
        const char* name;
        NodeKind kind;
        const char* props;
        // Zero marks the icon caption, whose text starts below the icon's tile and is not held by
        // a margin.
        double inset; // the text's margin inside the frame
    };
    const QList<Case> cases{
        {"note", NodeKind::note, R"({"color":"white"})", 14},
        {"heading note", NodeKind::note, R"({"color":"white","size":"heading"})", 14},
        {"shape", NodeKind::shape, R"({"shape":"rect","color":"default"})", 12},
        {"icon caption", NodeKind::shape, R"({"shape":"rounded","icon":"Lucide:Star ","subtitle":"icon"})", 0},
    };
    const QString written = QStringLiteral("Wrapped words gjpqy over several lines 見出しの文字 and Tail");
    for (const Case& c : cases) {
        // The width of 170 is what makes the text wrap; the height is replaced once the text has
        // been measured.
        BoardNode node = make(1, c.kind, Rect(10, 10, 170, 40), c.props);
        node.props.insert(QStringLiteral("text"), written);
        // The height the board gives the node for its text, as after an edit.
        const double height = c.kind == NodeKind::note
                                  ? NoteMetrics::height(written, 170, node.props)
                                  : ShapeMetrics::fittedHeight(written, node.shapeStyle(), 170, 40, node.props);
        // This is the claim under test: the measured height and the drawing must agree on how the
        // text wraps.
        node.frame = Rect(10, 10, 170, height);
        // Far taller than it needs: nothing of the text is cut, the icon stays where it is.
        BoardNode roomy = node;
        roomy.frame = Rect(10, 10, 170, height + 200);
        for (const double scale : {0.75, 1.0, 2.0, 3.0}) {
            // The tall frame ends at height + 210, so both nodes fit with room to spare.
            const QSize pixels(int(200 * scale), int((height + 240) * scale));
            // A spot 2 units in from the left edge and 6 above the bottom of the fitted frame. It
            // lies beside the text in both pictures and gives the colour that ink is measured
            // against.
            const QPoint probe(int(12 * scale), int((height + 4) * scale));
            const QImage fitted = draw({{node}}, scale, false, pixels);
            const QImage tall = draw({{roomy}}, scale, false, pixels);
            // The text's ink: below the tile of an icon, within the frame's margins otherwise.
            const double from = c.inset > 0 ? 10 + c.inset : 10 + 64 + 4;
            // The area ends 2 units above the frame's bottom and starts 6 in from its sides, so
            // the outline is not taken for ink.
            const auto area = [&](double bottom) {
                return QRect(int(16 * scale), int(from * scale), int(158 * scale), int((bottom - from - 2) * scale));
            };
            // The crop starts at `from`, so the box's rows count from there; the check against the
            // margin adds that offset back.
            const QRect ink = inkBox(fitted.copy(area(10 + height)), pixel(fitted, probe.x(), probe.y()));
            // The tall frame is 200 higher, so its bottom is at 210 + height where the fitted one
            // has 10 + height.
            const QRect whole = inkBox(tall.copy(area(210 + height)), pixel(tall, probe.x(), probe.y()));
            const std::string name = std::string(c.name) + " at " + std::to_string(scale);
            ASSERT_FALSE(whole.isEmpty()) << name;
            // The whole text shows, as tall as where it has room.
            EXPECT_LE(std::abs(ink.height() - whole.height()), 1) << name;
            // Sizes are compared and not positions, since a taller frame may place the same text
            // lower. A lost line shows in the height, a different wrap in the width.
            EXPECT_LE(std::abs(ink.width() - whole.width()), 1) << name;
            // And it keeps to the frame's margins, to a pixel of antialiasing.
            EXPECT_LE(int(from * scale) + ink.bottom(), (10 + height - c.inset) * scale + 1) << name;
        }
    }
}

TEST(NodeViewBodies, OpacityFadesTheContentButNotThePin)
{
    // The shadow is turned off so that the probed pixels hold nothing but the fill, the pin and
    // the canvas.
    BoardNode node = make(1, NodeKind::note, Rect(20, 20, 120, 90), R"({"text":"","style":{"opacity":0.4,"shadow":"none"}})");
    node.pinned = true;
    const QImage image = drawOne(node);
    const QColor canvas = Theme::resolve(Theme::canvas(), false);
    const QColor fill = Theme::resolve(Theme::noteFill(QStringLiteral("yellow")), false);
    // The probe is in the empty lower right of the note: 40 % of the fill over 60 % of the canvas.
    EXPECT_LE(distance(pixel(image, 120, 100), test::over(NodeBodies::withAlpha(fill, 0.4), canvas)), 3);
    // The pin's disc over the corner is the card colour at full strength.
    EXPECT_LE(distance(pixel(image, 16, 18), Theme::resolve(Theme::card(), false)), 3);
    // The probe at (16, 18) lies outside the frame, which starts at (20, 20). Without the pin it
    // must be bare canvas, so the colour seen before came from the disc.
    node.pinned = false;
    EXPECT_LE(distance(pixel(drawOne(node), 16, 18), canvas), 3);
    EXPECT_TRUE(NodeView::pinHelp().contains(QStringLiteral("Ctrl+Shift+L")));
}

TEST(NodeViewBodies, FramesDrawTheContainerAndNotTheirTitle)
{
    const QImage titled = drawOne(make(1, NodeKind::frame, Rect(10, 10, 140, 100), R"({"title":"見出し"})"));
    const QImage plain = drawOne(make(1, NodeKind::frame, Rect(10, 10, 140, 100), R"({})"));
    // Compared for equality: a frame's title must not change a single pixel of its body.
    EXPECT_EQ(titled, plain);
    // A part of a preset draws nothing; the list container a line above its top.
    const QImage part = drawOne(make(1, NodeKind::frame, Rect(10, 10, 140, 100), R"({"role":"title"})"));
    // The picture to compare with comes from a note whose frame has no size.
    EXPECT_EQ(part, drawOne(make(1, NodeKind::note, Rect(0, 0, 0, 0))));
    const QImage list =
        drawOne(make(1, NodeKind::frame, Rect(10, 20, 140, 80), R"({"role":"items","marginTop":9})"));
    // The line runs in the middle of the top margin: the frame starts at 20 and the margin is 9,
    // so its centre is 20 - 4.5 = 15.5, in pixel row 15.
    EXPECT_LE(distance(pixel(list, 60, 15), test::over(Theme::resolve(Theme::line(), false),
                                                       Theme::resolve(Theme::canvas(), false))),
              3);
}

TEST(NodeViewBodies, AMergedBlockDrawsNoInnerLines)
{
    // A 3 × 3 table whose top-left 2 × 2 cells are one block: the lines between the merged
    // cells are gone, the lines around the block and elsewhere stay.
    const char* cells = R"({"cells":[["","",""],["","",""],["","",""]],"widths":[60,60,60],"rowHeight":40,"header":"none")";
    // The shared text leaves its object open, so that each variant can add its own end. The two
    // tables differ in the merge alone.
    const QByteArray merged = QByteArray(cells) + R"(,"merges":[{"row":0,"column":0,"rows":2,"columns":2}]})";
    const QByteArray plain = QByteArray(cells) + "}";
    const QImage withMerge = draw({{make(1, NodeKind::table, Rect(10, 10, 180, 120), merged.constData())}}, 1, false, {200, 140});
    const QImage without = draw({{make(1, NodeKind::table, Rect(10, 10, 180, 120), plain.constData())}}, 1, false, {200, 140});
    const QColor surface = Theme::resolve(Theme::tableSurface(), false);
    // This node is not drawn. It supplies the props from which the column widths and row heights
    // are taken, so the probes follow the metrics and not numbers written here.
    const BoardNode table = make(1, NodeKind::table, Rect(10, 10, 180, 120), plain.constData());
    const QList<double> widths = TableMetrics::widths(180, table.props);
    const QList<double> heights = TableMetrics::rowHeights(table.props, widths);
    // The counts must hold before the lists are indexed.
    ASSERT_EQ(widths.size(), 3);
    ASSERT_EQ(heights.size(), 3);
    // Just left of each border, where its antialiased line lies half.
    const int column1 = int(std::floor(10 + widths[0])), column2 = int(std::floor(10 + widths[0] + widths[1]));
    // With rows of 40 the borders are at 10 + 40 = 50 and 10 + 80 = 90.
    const int row1 = int(std::floor(10 + heights[0])), row2 = int(std::floor(10 + heights[0] + heights[1]));
    struct Probe {
        int x, y;
        bool line;
    };
    // The first two probes lie on lines inside the merged block, one upright and one level. The
    // other three lie below the block, on its right edge, and on the lower line beyond it in the
    // third column.
    const QList<Probe> probes{{column1, 20, false}, {30, row1, false}, {column1, row2 + 10, true},
                              {column2, 20, true},  {column2 + 20, row2, true}};
    for (const Probe& p : probes) {
        EXPECT_EQ(distance(pixel(withMerge, p.x, p.y), surface) > 8, p.line) << p.x << "," << p.y;
        // The plain table must show a line at every probe. Otherwise a missing line in the merged
        // table could just mean a badly placed probe.
        EXPECT_GT(distance(pixel(without, p.x, p.y), surface), 8) << p.x << "," << p.y;
    }
}

TEST(NodeViewBodies, ShapeOutlinesAndIconPlacement)
{
    const QPainterPath diamond = NodeBodies::shapePath(ShapeStyle::diamond, QRectF(0, 0, 100, 50));
    // Four corners and the closing line back to the first one make five elements.
    ASSERT_EQ(diamond.elementCount(), 5);
    const QList<QPointF> corners{{50, 0}, {100, 25}, {50, 50}, {0, 25}};
    // The outline starts at the top and runs clockwise; the order counts here, not just the set of
    // points.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(QPointF(diamond.elementAt(i)), corners[i]) << i;
    // A rounded outline takes its radius from the height only, at most 18.
    for (const auto& [height, radius] : QList<std::pair<double, double>>{{20, 10}, {100, 18}}) {
        // Height 20 gives a radius of 10, its half; height 100 would give 50 and is held at 18.
        // The width of 200 plays no part.
        const QPainterPath rounded = NodeBodies::shapePath(ShapeStyle::rounded, QRectF(0, 0, 200, height));
        // A quarter of the radius in from both sides is about 1.06 radii from the corner's centre,
        // just outside the curve. At radius 18 that is the point (4.5, 4.5).
        EXPECT_FALSE(rounded.contains(QPointF(radius * 0.25, radius * 0.25))) << height;
        EXPECT_TRUE(rounded.contains(QPointF(radius * 1.3, radius * 1.3))) << height;
    }
    // An icon in 48 × 24 is a 24-point square, centred.
    const QPainterPath icon = NodeBodies::iconPath(QStringLiteral("square"), QRectF(0, 0, 48, 24));
    if (!icon.isEmpty()) {
        const QRectF bounds = icon.boundingRect();
        // The square occupies x 12 to 36 of the 48, so its centre is at 24. The tolerance allows
        // for an icon that does not fill its square evenly.
        EXPECT_NEAR(bounds.center().x(), 24, 1.5);
        EXPECT_LE(bounds.width(), 24.01);
    }
    // An unknown name gives an empty path, which draws nothing.
    EXPECT_TRUE(NodeBodies::iconPath(QStringLiteral("no-such-icon"), QRectF(0, 0, 48, 24)).isEmpty());
}

// A renderer that draws nothing, and may have given up on every slide.
class UndrawingRenderer final : public SlideWebRenderer {
public:
    bool gaveUp = false;
    std::optional<SlideWebOutput> output(const SlideRenderKey&) override { return std::nullopt; }
    // Answers at once and with nothing, so the test needs no event loop to wait for a result.
    void render(const SlideRenderKey&, std::function<void(std::optional<SlideWebOutput>)> done) override { done(std::nullopt); }
    // The test flips the flag between two drawings; it is the one thing that tells a slide still
    // waiting from one given up.
    bool failed(const SlideRenderKey&) const override { return gaveUp; }
};

TEST(NodeViewBodies, AnHTMLSlideTheRendererGaveUpOnSaysSoInsteadOfStayingBlank)
{
    BoardNode slide = make(1, NodeKind::frame, Rect(0, 0, 480, 270), R"({"slide":"16:9","html":"<h1>big</h1>"})");
    auto model = model_test::makeModel(model_test::board({slide}));
    UndrawingRenderer renderer;
    // Goes in before the first drawing. The renderer is a local declared after the model and is
    // destroyed before it, so the model must let go of it by the end of the test.
    model->setSlideRenderer(&renderer);
    // draw() sets no board in its context, but here the body needs the model to reach the
    // renderer, so the context is built by hand.
    const auto paint = [&] {
        QImage image(QSize(480, 270), QImage::Format_ARGB32);
        image.fill(Theme::paper());
        QPainter painter(&image);
        RenderContext context;
        context.board = model.get();
        context.visible = Rect(0, 0, 480, 270);
        NodeState state(slide);
        state.setPaper(DeckStyle{});
        NodeView::paint(painter, state, context);
        // Painting has to end before the image is handed back.
        painter.end();
        return image;
    };
    // The renderer has no output yet and has not failed, so this is the look of a slide that is
    // still being waited for.
    const QImage waiting = paint();
    renderer.gaveUp = true;
    const QImage givenUp = paint();
    EXPECT_GT(differing(waiting, givenUp), 0.002) << "a line of text says why";
    // Takes the renderer away from the model while it still exists.
    model->setSlideRenderer(nullptr);
}

TEST(NodeViewBodies, BadNodesDrawBoundedAndNeverCrash)
{
    // 1 << 20 is 1,048,576 characters without a break, so the text cannot be wrapped at a space.
    QString huge(1 << 20, QLatin1Char('x'));
    // Each node is bad in a way of its own: frames too large or NaN, radii that are negative, null
    // or near the largest double, values of the wrong type, a merge spanning 1e18 cells, columns
    // that are not objects, and a list line nested very deep. Offsets of 1e308 are finite, but
    // doubling one overflows to infinity.
    QList<Drawn> nodes{
        {make(1, NodeKind::note, Rect(0, 0, 1e300, 1e300), R"({"text":"x"})")},
        {make(2, NodeKind::text, Rect(0, 0, std::nan(""), 10))},
        {make(3, NodeKind::shape, Rect(0, 0, 100, 100),
              R"({"style":{"radius":[-5,1e308,null,3],"opacity":"x","shadow":[{"x":1e308,"y":0,"blur":-3,"color":"#000"}]}})")},
        {make(4, NodeKind::table, Rect(0, 0, 100, 100), R"({"cells":"not rows","merges":[[0,0,1e18,1e18]]})")},
        {make(5, NodeKind::entity, Rect(0, 0, 100, 100), R"({"columns":[1,2,{"name":""}]})")},
        {make(6, NodeKind::text, Rect(0, 0, 100, 100), R"({"list":"bullet","text":"\t\t\t\t\t\t\t\t\tdeep"})")},
    };
    BoardNode big = make(7, NodeKind::note, Rect(0, 0, 300, 200));
    big.props.insert(QStringLiteral("text"), huge);
    nodes.append({big});
    // The second scale lies under 0.2 and so takes the simple drawing as well. The result is
    // dropped: the test passes when both drawings come to an end.
    for (const double scale : {1.0, 0.1})
        (void)draw(nodes, scale, false, {200, 200});
}

// Text in a box is drawn from a kept layout the second time: every pixel as the painter's
// own text in a box, for wrapped and broken lines, single lines elided, a box too short,
// alignments, letter spacing, underlines and zooms; and a change of box, font or text is not drawn from the
// layout kept for another.
TEST(NodeViewBodies, KeptTextIsDrawnAsThePainterDrawsTextInABox)
{
    // The texts cover what line breaking treats apart: Japanese without spaces, double and
    // trailing spaces, both kinds of line end, a blank line, a tab, a word wider than the box, and
    // leading spaces.
    const QStringList texts{
        QStringLiteral("議事録：来週の打ち合わせでは新しい画面の案を三つ比べ、担当と期限を決める。"),
        QStringLiteral("Sprint 12 review  of the API and database migration plan, with trailing   "),
        QStringLiteral("first line\nsecond\r\n\nafter a blank\tand a tab"),
        QStringLiteral("averyveryverylongwordthatcannotbreakanywhereatallinthisbox"),
        QStringLiteral("x"),
        QStringLiteral("   indented line\n  and another, right-aligned by the painter alone"),
    };
    struct Look {
        double size;
        double spacing;
        bool underline;
    };
    const QList<Look> looks{{15, 0, false}, {11.5, 1.5, false}, {21, 0, true}};
    // The fractional origins would show a kept layout that was moved to whole pixels. The second
    // box is narrow enough to break most lines, the third too low for more than one.
    const QList<QRectF> boxes{QRectF(14.5, 14.25, 152, 72), QRectF(3, 7, 61.5, 300), QRectF(10, 10, 200, 18)};
    // AlignVCenter stands alone on purpose: without a horizontal flag the painter aligns to the
    // left, and the kept layout must do the same.
    const QList<Qt::Alignment> aligns{Qt::AlignLeft | Qt::AlignTop, Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignBottom,
                                      Qt::AlignCenter, Qt::AlignRight | Qt::AlignTop, Qt::AlignHCenter | Qt::AlignBottom};
    for (const bool single : {false, true})
    for (const double scale : {1.0, 0.35, 2.5}) {
        // 240 × 330 units hold all the boxes: the widest ends at x = 210, the tallest at y = 307.
        const QSize size(int(std::ceil(240 * scale)), int(std::ceil(330 * scale)));
        for (const QString& text : texts)
            for (const Look& l : looks)
                for (const QRectF& box : boxes)
                    for (const Qt::Alignment align : aligns) {
                        // There are 1944 combinations, so a failure has to name the one it came
                        // from.
                        SCOPED_TRACE(testing::Message() << text.toStdString() << " size " << l.size << " box "
                                                        << box.width() << "x" << box.height() << " align "
                                                        << int(align) << " scale " << scale);
                        NodeBodies::TextLook look;
                        look.font = Theme::font(l.size);
                        look.color = QColor(20, 30, 40);
                        look.align = align;
                        // The look carries the letter spacing in this field; the reference below
                        // sets the same number on its font as absolute spacing.
                        look.kerning = l.spacing;
                        look.underline = l.underline;
                        look.singleLine = single;
                        // Both drawings go through the same format, hints and scale, since they
                        // are compared pixel by pixel and any difference in the setup would count
                        // as one in the text.
                        const auto picture = [&](const std::function<void(QPainter&)>& paint) {
                            QImage image(size, QImage::Format_ARGB32_Premultiplied);
                            image.fill(Qt::white);
                            QPainter painter(&image);
                            painter.setRenderHint(QPainter::Antialiasing);
                            painter.scale(scale, scale);
                            paint(painter);
                            return image;
                        };
                        const QImage expected = picture([&](QPainter& painter) {
                            // A copy, so that the underline and spacing set here do not reach the
                            // look, which must bring them about by itself.
                            QFont font = look.font;
                            font.setUnderline(l.underline);
                            if (l.spacing != 0)
                                font.setLetterSpacing(QFont::AbsoluteSpacing, l.spacing);
                            painter.setFont(font);
                            painter.setPen(look.color);
                            // The painter does not shorten a single line on its own, so the
                            // reference first turns line feeds into spaces and elides the text to
                            // the box's width.
                            if (single)
                                painter.drawText(box, int(align) | Qt::TextSingleLine,
                                                 QFontMetricsF(font).elidedText(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                                                                Qt::ElideRight, box.width()));
                            else
                                painter.drawText(box, int(align) | Qt::TextWordWrap, text);
                        });
                        // The first pass may have to lay the text out, the second finds it kept;
                        // both must equal the reference. As box, font and text change from one
                        // round to the next, a layout kept for another round would show here too.
                        for (int time = 0; time < 2; ++time)
                            ASSERT_TRUE(picture([&](QPainter& painter) {
                                NodeBodies::drawText(painter, text, box, look);
                            }) == expected) << "drawing " << time;
                    }
    }
}

} // namespace node_view_tests
