// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/ContentTestSupport.h"
#include "domain/content/TextTestSupport.h"

#include "board/Board.h"
#include "content/NoteMetrics.h"
#include "entity/EntityMetrics.h"
#include "layout/Refit.h"
#include "table/TableSizing.h"

#include <ostream>

namespace wexly {
inline void PrintTo(const Size& s, std::ostream* out) { *out << '(' << s.width << " x " << s.height << ')'; }

namespace {

using test::propsOf;

// With the fixed measurer a 15-point character is 7.5 wide and a line 18 high.
class RefitTest : public test::FixedTextTest {
protected:
    // A node of the kind as it stood before the update.
    static BoardNode node(NodeKind kind, Size size, const char* props)
    {
        BoardNode n;
        n.kind = kind;
        n.frame = Rect(Point{10, 20}, size);
        n.props = propsOf(props);
        return n;
    }

    // Runs the update's own steps on the node: remember, merge (null removes), set the given
    // frame raised to the minimum size, refit.
    static BoardNode updated(BoardNode n, const char* commandProps, std::optional<Rect> given = std::nullopt)
    {
        const Refit::Before before = Refit::before(n);
        std::optional<JSONObject> command;
        if (commandProps) {
            command = propsOf(commandProps);
            for (const auto& [key, value] : command->members()) {
                if (value.isNull())
                    n.props.remove(key);
                else
                    n.props.insert(key, value);
            }
        }
        if (given) {
            const Size minimum = Board::minimumSize(n.kind);
            n.frame = Rect(given->origin, {std::max(given->width(), minimum.width),
                                           std::max(given->height(), minimum.height)});
        }
        Refit::afterUpdate(n, command, given, before);
        return n;
    }
};

TEST_F(RefitTest, FixedWidthText)
{
    // 20 characters are 150 wide: two lines at 100 and at 110, one at 160.
    struct Case {
        const char* name;
        const char* props;
        const char* command;
        std::optional<Rect> given;
        Size expected;
    };
    const Case cases[] = {
        {"new text at the old width", R"({"text": "a"})", R"({"text": "aaaaaaaaaaaaaaaaaaaa"})", {}, {100, 36}},
        {"same text sent again", R"({"text": "a"})", R"({"text": "a"})", {}, {100, 50}},
        {"no text change, a style key", R"({"text": "a"})", R"({"fontSize": 30})", {}, {100, 36}},
        {"moved, width within 0.5", R"({"text": "aaaaaaaaaaaaaaaaaaaa"})", nullptr, Rect{0, 0, 100.4, 50}, {100.4, 50}},
        {"resized 10 wider", R"({"text": "aaaaaaaaaaaaaaaaaaaa"})", nullptr, Rect{0, 0, 110, 50}, {110, 36}},
        {"resized to 160 wide", R"({"text": "aaaaaaaaaaaaaaaaaaaa"})", nullptr, Rect{0, 0, 160, 50}, {160, 18}},
        {"box text squeezed below its content", R"({"sizing": "box", "text": "aaaaaaaaaaaaaaaaaaaa"})", nullptr,
         Rect{0, 0, 100, 20}, {100, 36}},
        {"box text made taller", R"({"sizing": "box", "text": "aaaaaaaaaaaaaaaaaaaa"})", nullptr,
         Rect{0, 0, 100, 90}, {100, 90}},
        {"empty text", R"({"text": "a"})", R"({"text": null})", {}, {100, 50}},
        {"a role", R"({"role": "title", "text": "a"})", R"({"text": "aaaaaaaaaaaaaaaaaaaa"})", {}, {100, 50}},
        {"auto text given a frame", R"({"sizing": "auto", "text": "aa"})", R"({"fontSize": 30})",
         Rect{0, 0, 100, 50}, {100, 50}},
        {"auto text with a new font size", R"({"sizing": "auto", "text": "aa"})", R"({"fontSize": 30})", {},
         {30, 36}},
        {"auto text with new text", R"({"sizing": "auto", "text": "aa"})", R"({"text": "aaaa"})", {}, {30, 18}},
        {"auto text, unrelated key", R"({"sizing": "auto", "text": "aa"})", R"({"color": "red"})", {}, {100, 50}},
    };
    for (const Case& c : cases) {
        const BoardNode after = updated(node(NodeKind::text, {100, 50}, c.props), c.command, c.given);
        EXPECT_EQ(after.frame.size, c.expected) << c.name;
        EXPECT_EQ(after.frame.origin, c.given ? c.given->origin : (Point{10, 20})) << c.name;
    }
}

TEST_F(RefitTest, NotesFollowTheirTextFromTheirFittedHeight)
{
    // A note 200 wide sets 22 characters a line; n lines need 18 n + 28.
    const QString few(30, u'a');    // two lines: 64, under the least 96
    const QString four(80, u'a');   // 100
    const QString ten(210, u'a');   // 208
    const QString twelve(260, u'a'); // 244
    struct Case {
        const char* name;
        double height;
        QString from;
        QString to;
        double expected;
    };
    const Case cases[] = {
        {"at its fit, text grows", 96, few, ten, 208},
        {"at its fit, text shrinks", 208, ten, few, 96},
        {"100 taller, text grows a little", 196, few, four, 196},
        {"100 taller, text needs more", 196, few, twelve, 244},
        {"within 1.5 of its fit", 97, few, four, 100},
    };
    for (const Case& c : cases) {
        BoardNode n = node(NodeKind::note, {200, c.height}, "{}");
        n.props.insert(QStringLiteral("text"), JSONValue(c.from));
        const Refit::Before before = Refit::before(n);
        n.props.insert(QStringLiteral("text"), JSONValue(c.to));
        Refit::afterUpdate(n, JSONObject{{QStringLiteral("text"), JSONValue(c.to)}}, std::nullopt, before);
        EXPECT_EQ(n.frame.size, (Size{200, c.expected})) << c.name;
    }

    // A frame, or keys that do not change the text, leave the note alone.
    BoardNode n = node(NodeKind::note, {200, 96}, "{}");
    n.props.insert(QStringLiteral("text"), JSONValue(ten));
    EXPECT_EQ(updated(n, R"({"color": "blue"})").frame.size, (Size{200, 96}));
    EXPECT_EQ(updated(n, R"({"fontSize": 15})", Rect{10, 20, 200, 96}).frame.size, (Size{200, 96}));
    EXPECT_EQ(updated(n, R"({"fontSize": 15})").frame.size, (Size{200, 208}));
}

TEST_F(RefitTest, PlainShapes)
{
    // From 72 the rect's fit of "a" is 72, the ellipse's of a long text differs from the rect's.
    const char* rect = R"({"shape": "rect", "text": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})";
    const JSONObject rectProps = propsOf(rect);
    const double rectFit = ShapeMetrics::fittedHeight(rectProps.value(u"text")->string(), ShapeStyle::rect, 100, 72,
                                                      rectProps);
    const double ellipseFit = ShapeMetrics::fittedHeight(rectProps.value(u"text")->string(), ShapeStyle::ellipse, 100,
                                                         72, rectProps);
    ASSERT_GT(std::abs(rectFit - ellipseFit), 1.5);

    // At its fitted height for the old outline, so refitted from 72 with the new one.
    EXPECT_EQ(updated(node(NodeKind::shape, {100, rectFit}, rect), R"({"shape": "ellipse"})").frame.size.height,
              ellipseFit);
    // Away from its fit: it only grows.
    EXPECT_EQ(updated(node(NodeKind::shape, {100, 400}, rect), R"({"shape": "ellipse"})").frame.size.height, 400);
    EXPECT_EQ(updated(node(NodeKind::shape, {100, 30}, rect), R"({"shape": "ellipse"})").frame.size.height,
              ShapeMetrics::fittedHeight(rectProps.value(u"text")->string(), ShapeStyle::ellipse, 100, 30, rectProps));
    // A shape whose text was empty was never at a fit; a frame, or another key, leaves it alone.
    EXPECT_EQ(updated(node(NodeKind::shape, {100, 72}, R"({"text": ""})"), R"({"text": "a"})").frame.size.height, 72);
    EXPECT_EQ(updated(node(NodeKind::shape, {100, 30}, rect), R"({"text": "b"})", Rect{0, 0, 100, 30})
                  .frame.size.height,
              30);
    EXPECT_EQ(updated(node(NodeKind::shape, {100, 30}, rect), R"({"color": "red"})").frame.size.height, 30);
    // Emptied at its fit, it keeps the height its empty fit gives, at least 2.
    EXPECT_EQ(updated(node(NodeKind::shape, {100, rectFit}, rect), R"({"text": null})").frame.size.height, 72);
}

TEST_F(RefitTest, IconShapesRefitOnlyWithACaption)
{
    const char* icon = R"({"icon": "star", "subtitle": "x"})";
    const BoardNode shown = updated(node(NodeKind::shape, {100, 100}, icon), R"({"subtitle": "two words"})");
    EXPECT_EQ(shown.frame.size.height,
              ShapeMetrics::fittedHeight(QString(), ShapeStyle::rect, 100, 100, shown.props));
    EXPECT_NE(shown.frame.size.height, 100);
    // Without text and subtitle there is no caption, and the size stays.
    EXPECT_EQ(updated(node(NodeKind::shape, {100, 100}, icon), R"({"subtitle": null})").frame.size.height, 100);
    // A frame does not stop the icon rule.
    const BoardNode framed = updated(node(NodeKind::shape, {100, 100}, icon), R"({"text": "a"})", Rect{0, 0, 100, 100});
    EXPECT_EQ(framed.frame.size.height,
              ShapeMetrics::fittedHeight(QStringLiteral("a"), ShapeStyle::rect, 100, 100, framed.props));
}

TEST_F(RefitTest, AsksTakeTheirWidthRangeOnEveryUpdate)
{
    struct Case {
        NodeKind kind;
        const char* props;
        double width;
        Size expected;
    };
    const Case cases[] = {
        {NodeKind::question, "{}", 100, {220, 80}},
        {NodeKind::question, "{}", 600, {420, 80}},
        {NodeKind::question, "{}", 300, {300, 80}},
        {NodeKind::question, R"({"display": "comment"})", 300, {32, 32}},
        {NodeKind::action, "{}", 100, {160, 80}},
        {NodeKind::action, "{}", 600, {420, 80}},
    };
    for (const Case& c : cases) {
        // A frame-only update (a move) still refits.
        const BoardNode after = updated(node(c.kind, {c.width, 80}, c.props), nullptr, Rect{5, 5, c.width, 80});
        EXPECT_EQ(after.frame.size, c.expected) << c.props << ' ' << c.width;
        EXPECT_EQ(after.frame.origin, (Point{5, 5}));
    }
}

TEST_F(RefitTest, TablesFollowTheirMetrics)
{
    const char* grid = R"({"cells": [["a", "b"], ["c", "d"], ["e", "f"]]})";
    const Size natural = TableMetrics::size(propsOf(grid));

    // Resized: widths scaled to the given width, rows fitted to the given height, and the
    // stored frame is the table's own size.
    const BoardNode resized = updated(node(NodeKind::table, natural, grid), nullptr, Rect{10, 20, 400, 300});
    EXPECT_EQ(resized.props.value(u"widths"), JSONValue(JSONArray{JSONValue(200), JSONValue(200)}));
    JSONObject withWidths = propsOf(grid);
    withWidths.insert(QStringLiteral("widths"), JSONValue(JSONArray{JSONValue(200), JSONValue(200)}));
    EXPECT_EQ(resized.props.value(u"rowHeight"), JSONValue(TableMetrics::rowHeight(300, withWidths)));
    EXPECT_EQ(resized.frame.size, TableMetrics::size(resized.props));
    EXPECT_EQ(resized.frame.size.width, 400);

    // Only wider: the row height is left alone. Moved: nothing is stored, the size is the table's.
    const BoardNode wider =
        updated(node(NodeKind::table, natural, grid), nullptr, Rect{10, 20, 400, natural.height + 0.4});
    EXPECT_TRUE(wider.props.contains(u"widths"));
    EXPECT_FALSE(wider.props.contains(u"rowHeight"));
    const BoardNode moved = updated(node(NodeKind::table, {500, 500}, grid), nullptr, Rect{0, 0, 500.3, 500});
    EXPECT_EQ(moved.props, propsOf(grid));
    EXPECT_EQ(moved.frame.size, natural);

    // Props in the agents' form become cells.
    const BoardNode table = updated(node(NodeKind::table, {300, 100}, "{}"), R"({"rows": [["a", "b"]]})");
    EXPECT_TRUE(table.props.contains(u"cells"));
    EXPECT_FALSE(table.props.contains(u"rows"));
    EXPECT_EQ(table.frame.size, TableMetrics::size(table.props));
}

TEST_F(RefitTest, EntitiesStoreTheirColumnsInStoredForm)
{
    const BoardNode entity =
        updated(node(NodeKind::entity, {300, 100}, "{}"), R"({"columns": ["id int", {"name": "title"}]})");
    EXPECT_EQ(EntityMetrics::columns(entity.props).size(), 2);
    EXPECT_EQ(entity.props.value(u"columns"), EntityMetrics::encode(EntityMetrics::columns(entity.props)));
}

TEST_F(RefitTest, OtherKindsAndStyleKeys)
{
    for (NodeKind kind : {NodeKind::frame, NodeKind::fileCard, NodeKind::image, NodeKind::chart}) {
        const BoardNode after = updated(node(kind, {100, 50}, R"({"text": "a"})"), R"({"text": "aaaaaaaaaaaaaaaa"})");
        EXPECT_EQ(after.frame.size, (Size{100, 50})) << toString(kind).toStdString();
    }
    for (const char* key : {"size", "fontSize", "emphasis", "font", "list", "style", "sizing"})
        EXPECT_TRUE(Refit::touchesStyle(JSONObject{{QString::fromLatin1(key), JSONValue()}})) << key;
    EXPECT_FALSE(Refit::touchesStyle(propsOf(R"({"text": "a", "color": "red", "shape": "rect"})")));
}

} // namespace
} // namespace wexly
