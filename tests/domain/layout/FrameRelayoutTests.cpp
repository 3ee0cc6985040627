// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/ContentTestSupport.h"
#include "domain/content/TextTestSupport.h"
#include "domain/layout/LayoutTestSupport.h"

#include "content/NoteMetrics.h"
#include "entity/EntityMetrics.h"
#include "layout/BoardRefit.h"
#include "layout/BoardRelayout.h"
#include "table/TableSizing.h"

namespace wexly {
namespace {

using test::BoardBuilder;
using test::propsOf;
using test::uid;

class FrameRelayoutTest : public test::FixedTextTest {};

TEST_F(FrameRelayoutTest, ParentLoopsThroughTheLaidOutFrameEnd)
{
    // Two frames inside each other, a frame inside itself, and edges into both.
    BoardBuilder b;
    b.frame(1, {0, 0, 400, 300}, 2, R"({"layout": "column"})");
    b.frame(2, {0, 0, 200, 100}, 1, R"({"layout": "row"})");
    b.frame(3, {0, 0, 400, 300}, 3, R"({"layout": "grid"})");
    b.note(4, {10, 10, 100, 80}, 1);
    b.note(5, {10, 10, 100, 80}, 2);
    b.edge(10, 4, 5);
    b.edge(11, 3, 3);
    const Board::Index index = b.board.makeIndex();
    for (int id : {1, 2, 3}) {
        for (bool givenWidth : {false, true}) {
            const QSet<QUuid> touched = relayout(b.board, uid(id), index, givenWidth, false);
            for (const QUuid& t : touched)
                EXPECT_TRUE(index.position.contains(t));
        }
        const QList<BoardNode> kids = b.board.children(uid(id), index);
        EXPECT_EQ(layoutLinks(b.board, uid(id), kids, &index), layoutLinks(b.board, uid(id), kids, nullptr));
    }
}

BoardNode created(NodeKind kind, Rect frame, const char* props)
{
    BoardNode n;
    n.kind = kind;
    n.frame = frame;
    n.props = propsOf(props);
    return measuredForCreate(n);
}

TEST_F(FrameRelayoutTest, SizesAtCreationOfTheOtherKinds)
{
    EXPECT_EQ(created(NodeKind::database, {1, 2, 10, 10}, "{}").frame, Rect(1, 2, 540, 280));
    EXPECT_EQ(created(NodeKind::shape, {1, 2, 1, 1}, "{}").frame, Rect(1, 2, 2, 2));
    EXPECT_EQ(created(NodeKind::action, {1, 2, 500, 90}, "{}").frame.size, (Size{420, 90}));

    // An icon shape with only a subtitle is fitted to its tile and caption.
    const BoardNode icon = created(NodeKind::shape, {0, 0, 100, 100}, R"({"icon": "star", "subtitle": "s"})");
    EXPECT_EQ(icon.frame.size.height, ShapeMetrics::fittedHeight(QString(), ShapeStyle::rect, 100, 100, icon.props));
    EXPECT_NE(icon.frame.size.height, 100);

    // Entity columns are stored as column objects.
    const BoardNode entity = created(NodeKind::entity, {0, 0, 10, 10}, R"({"columns": ["id int", {"name": "x"}]})");
    EXPECT_EQ(entity.props.value(u"columns"), EntityMetrics::encode(EntityMetrics::columns(entity.props)));
    EXPECT_EQ(EntityMetrics::columns(entity.props).size(), 2);
}

BoardNode updated(BoardNode n, const char* commandProps, std::optional<Rect> given = std::nullopt)
{
    const RefitBefore before{n.text(), n.props, n.frame.size};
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
    if (given)
        n.frame = *given;
    refitAfterUpdate(n, command, given, before);
    return n;
}

TEST_F(FrameRelayoutTest, TablesRescaleOnlyTheSideThatChanged)
{
    const char* grid = R"({"cells": [["a", "b"], ["c", "d"], ["e", "f"]]})";
    BoardNode table;
    table.kind = NodeKind::table;
    table.props = propsOf(grid);
    table.frame = Rect(Point{10, 20}, TableMetrics::size(table.props));
    const Size natural = table.frame.size;

    const BoardNode wider = updated(table, nullptr, Rect{10, 20, 400, natural.height + 0.4});
    EXPECT_EQ(wider.props.value(u"widths"), JSONValue(JSONArray{JSONValue(200), JSONValue(200)}));
    EXPECT_FALSE(wider.props.contains(u"rowHeight"));
    EXPECT_EQ(wider.frame.size, TableMetrics::size(wider.props));

    const BoardNode taller = updated(table, nullptr, Rect{10, 20, natural.width - 0.4, 300});
    EXPECT_FALSE(taller.props.contains(u"widths"));
    EXPECT_EQ(taller.props.value(u"rowHeight"), JSONValue(TableMetrics::rowHeight(300, table.props)));
    EXPECT_EQ(taller.frame.origin, (Point{10, 20}));
}

TEST_F(FrameRelayoutTest, EntitiesStoreTheirColumnsOnUpdate)
{
    BoardNode entity;
    entity.kind = NodeKind::entity;
    entity.frame = Rect(10, 20, 300, 100);
    const BoardNode after = updated(entity, R"({"columns": ["id int", {"name": "title"}]})");
    EXPECT_EQ(EntityMetrics::columns(after.props).size(), 2);
    EXPECT_EQ(after.props.value(u"columns"), EntityMetrics::encode(EntityMetrics::columns(after.props)));
    EXPECT_EQ(after.frame.origin, (Point{10, 20}));
}

} // namespace
} // namespace wexly
