// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/TextTestSupport.h"
#include "domain/geometry/BoardBuilder.h"

#include "content/NoteMetrics.h"
#include "layout/FrameRelayout.h"
#include "table/TableSizing.h"

#include <limits>
#include <ostream>

namespace wexly {
inline void PrintTo(const Size& s, std::ostream* out) { *out << '(' << s.width << " x " << s.height << ')'; }

namespace {

using test::BoardBuilder;
using test::propsOf;
using test::uid;

class FrameRelayoutTest : public test::FixedTextTest {};

// ---- relayout of things that are not laid out

TEST_F(FrameRelayoutTest, NothingToLayOut)
{
    BoardBuilder b;
    b.frame(1, {0, 0, 400, 300});
    b.note(2, {20, 20, 100, 80}, 1);
    b.frame(3, {500, 0, 400, 300}, std::nullopt, R"({"mode": "swimlane", "lanes": "A|B"})");
    b.note(4, {520, 40, 100, 80}, 3);
    const Board before = b.board;
    const Board::Index index = b.board.makeIndex();

    EXPECT_TRUE(FrameRelayout::relayout(b.board, uid(2), index, false, false).isEmpty());  // a note
    EXPECT_TRUE(FrameRelayout::relayout(b.board, uid(99), index, false, false).isEmpty()); // no node
    EXPECT_TRUE(FrameRelayout::relayout(b.board, uid(3), index, false, true).isEmpty());   // band, planning
    EXPECT_EQ(b.board, before);
}

TEST_F(FrameRelayoutTest, LoopingParentsEndTheWalks)
{
    // Two frames inside each other and a frame inside itself: nothing hangs.
    BoardBuilder b;
    b.frame(1, {0, 0, 400, 300}, 2, R"({"layout": "column"})");
    b.frame(2, {0, 0, 400, 300}, 1, R"({"layout": "column"})");
    b.frame(3, {0, 0, 400, 300}, 3, R"({"layout": "grid"})");
    b.note(4, {10, 10, 100, 80}, 1);
    const Board::Index index = b.board.makeIndex();
    for (int id : {1, 2, 3}) {
        const QSet<QUuid> touched = FrameRelayout::relayout(b.board, uid(id), index, false, false);
        for (const QUuid& t : touched)
            EXPECT_TRUE(index.position.contains(t));
    }
}

// ---- slide slots

TEST_F(FrameRelayoutTest, DesignHeights)
{
    struct Case {
        Size size;
        qint64 expected;
    };
    const Case cases[] = {
        {{1920, 1080}, 540},
        {{960, 720}, 720},
        {{1000, 1001}, 961}, // 960.96 rounds up
        {{0, 1080}, 540},
        {{-5, 1080}, 540},
        {{1e-300, 1e300}, 540},
        {{std::numeric_limits<double>::quiet_NaN(), 100}, 540},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameRelayout::designHeightOf(c.size), c.expected) << c.size.width << " x " << c.size.height;
}

TEST_F(FrameRelayoutTest, SlideHTMLOfSlidesOnly)
{
    BoardBuilder b;
    b.frame(1, {0, 0, 960, 540}, std::nullopt, R"({"slide": "16:9", "html": "<h1>x</h1>"})");
    b.frame(2, {0, 0, 960, 540}, std::nullopt, R"({"slide": "16:9", "html": " \n\t "})");
    b.frame(3, {0, 0, 960, 540}, std::nullopt, R"({"html": "<h1>x</h1>"})");
    b.note(4, {0, 0, 960, 540}, std::nullopt, R"({"slide": "16:9", "html": "<h1>x</h1>"})");
    b.frame(5, {0, 0, 960, 540}, std::nullopt, R"({"slide": "16:9", "html": "  <p>y</p>\n"})");
    const QList<BoardNode>& n = b.board.nodes;
    EXPECT_EQ(FrameRelayout::slideHTML(n[0]), QStringLiteral("<h1>x</h1>"));
    EXPECT_EQ(FrameRelayout::slideHTML(n[1]), std::nullopt);
    EXPECT_EQ(FrameRelayout::slideHTML(n[2]), std::nullopt);
    EXPECT_EQ(FrameRelayout::slideHTML(n[3]), std::nullopt);
    EXPECT_EQ(FrameRelayout::slideHTML(n[4]), QStringLiteral("  <p>y</p>\n")); // untrimmed
}

// ---- sizes at creation

BoardNode created(NodeKind kind, Rect frame, const char* props)
{
    BoardNode n;
    n.kind = kind;
    n.frame = frame;
    n.props = propsOf(props);
    return FrameRelayout::measuredForCreate(n);
}

TEST_F(FrameRelayoutTest, SizesAtCreation)
{
    const QString longText(2000, u'a');
    const std::string longNote = R"({"text": ")" + longText.toStdString() + R"("})";
    const std::string longBigNote = R"({"fontSize": 60, "text": ")" + longText.toStdString() + R"("})";
    struct Case {
        const char* name;
        NodeKind kind;
        Rect frame;
        std::string props;
        Size expected;
    };
    const Case cases[] = {
        {"question too narrow", NodeKind::question, {0, 0, 100, 90}, "{}", {220, 90}},
        {"question too wide", NodeKind::question, {0, 0, 600, 90}, "{}", {420, 90}},
        {"comment pin", NodeKind::question, {0, 0, 600, 90}, R"({"display": "comment"})", {32, 32}},
        {"action too narrow", NodeKind::action, {0, 0, 100, 90}, "{}", {160, 90}},
        {"action too wide", NodeKind::action, {0, 0, 500, 90}, "{}", {420, 90}},
        {"short note", NodeKind::note, {0, 0, 200, 40}, R"({"text": "hello"})", {200, 96}},
        {"long note", NodeKind::note, {0, 0, 200, 40}, longNote, {200, 320}},
        {"long note in a large font", NodeKind::note, {0, 0, 200, 40}, longBigNote, {200, 480}},
        {"taller note", NodeKind::note, {0, 0, 200, 500}, R"({"text": "hello"})", {200, 500}},
        {"empty note", NodeKind::note, {0, 0, 200, 40}, "{}", {200, 40}},
        {"auto text", NodeKind::text, {0, 0, 3, 3}, R"({"sizing": "auto", "text": "abcd"})", {30, 18}},
        {"auto text with a role", NodeKind::text, {0, 0, 3, 3}, R"({"sizing": "auto", "role": "title", "text": "abcd"})",
         {8, 14}},
        {"fixed text", NodeKind::text, {0, 0, 100, 5}, R"({"text": "aaaaaaaaaaaaaaaaaaaa"})", {100, 36}},
        {"box text taller than its text", NodeKind::text, {0, 0, 100, 90},
         R"({"sizing": "box", "text": "aaaaaaaaaaaaaaaaaaaa"})", {100, 90}},
        {"empty text", NodeKind::text, {0, 0, 100, 5}, "{}", {100, 14}},
        {"negative sizes count by magnitude", NodeKind::note, {0, 0, -300, -50}, "{}", {300, 50}},
        {"shape without text", NodeKind::shape, {0, 0, 1, 1}, "{}", {2, 2}},
        {"frame", NodeKind::frame, {0, 0, 10, 10}, "{}", {40, 32}},
        {"database", NodeKind::database, {0, 0, 10, 10}, "{}", {540, 280}},
    };
    for (const Case& c : cases) {
        const BoardNode n = created(c.kind, c.frame, c.props.c_str());
        EXPECT_EQ(n.frame.size, c.expected) << c.name;
        EXPECT_EQ(n.frame.origin, c.frame.origin) << c.name;
    }
}

TEST_F(FrameRelayoutTest, ShapesAtCreationFitTheirTextOrSubtitle)
{
    const BoardNode plain = created(NodeKind::shape, {0, 0, 100, 10}, R"({"text": "aaaaaaaaaaaaaaaaaaaa"})");
    EXPECT_EQ(plain.frame.size.height,
              ShapeMetrics::fittedHeight(QString(20, u'a'), ShapeStyle::rect, 100, 10, plain.props));
    EXPECT_GT(plain.frame.size.height, 10);
    const BoardNode subtitled = created(NodeKind::shape, {0, 0, 100, 100}, R"({"icon": "star", "subtitle": "s"})");
    EXPECT_EQ(subtitled.frame.size.height,
              ShapeMetrics::fittedHeight(QString(), ShapeStyle::rect, 100, 100, subtitled.props));
    EXPECT_NE(subtitled.frame.size.height, 100);
}

TEST_F(FrameRelayoutTest, TablesAndEntitiesAtCreationInStoredForm)
{
    const BoardNode table = created(NodeKind::table, {5, 6, 10, 10}, R"({"columns": ["a", "b"], "rows": [["1", "2"]]})");
    EXPECT_EQ(table.props, TableMetrics::normalized(propsOf(R"({"columns": ["a", "b"], "rows": [["1", "2"]]})")));
    EXPECT_EQ(table.frame, Rect(Point{5, 6}, TableMetrics::size(table.props)));
    const BoardNode entity = created(NodeKind::entity, {5, 6, 10, 10}, R"({"columns": ["id int"]})");
    EXPECT_TRUE(entity.props.value(u"columns")->array().first().isObject());
}

} // namespace
} // namespace wexly
