// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModel.h"

#include "domain/board/BoardComments.h"
#include "domain/board/BoardTestSupport.h"
#include "domain/core/Uuid.h"
#include "domain/layout/LayoutEngine.h"
#include "services/tools/BoardTools.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_agent_tools_tests {

using namespace wexly;
using wexly::test::makeBoard;
using wexly::test::makeNode;
using wexly::test::uid;

namespace {

// The models below are built for person, while the tools run as agent, so an activity's author
// shows which of the two made a change.
const Author person = Author::human(QStringLiteral("佐藤"));
const Author agent = Author::agent(uid(0xAAAA), QStringLiteral("AI"));

JSONValue json(const QString& text)
{
    // The view passed to parse does not own its bytes, so they are kept in a named local that
    // outlives the call.
    const QByteArray bytes = text.toUtf8();
    // Text that does not parse becomes a default JSONValue instead of failing here, so a typo in a
    // test input first shows up in the tool's outcome.
    return JSONValue::parse(QByteArrayView(bytes)).value_or(JSONValue());
}

// Comment threads change the board without counting as edits: each call may announce the board
// through onChange, but the version and the number of activities must stay at the values taken
// before the loop.
TEST(BoardModelCommentTool, onChangeIsCalledExactlyWhenAThreadChangedAndTheHistoryStays)
{
    Board start = makeBoard({makeNode(uid(1))});
    // The thread gets a fixed id after creation so that the JSON inputs below can name it.
    BoardComment thread = BoardComment::create({0, 0}, {BoardComment::Message::create(person, QStringLiteral("見て"))});
    thread.id = uid(0xC0);
    start.comments.append(thread);
    BoardModel model(start, person, QStringLiteral("/p"), {});
    // One ordinary edit runs first, so the version and activity count taken next describe a model
    // that has already been changed.
    ASSERT_TRUE(model.apply({BoardCommand::update(uid(1), JSONObject{{QStringLiteral("text"), JSONValue(QStringLiteral("x"))}})},
                            person, QStringLiteral("前"), std::nullopt, false));
    const qint64 version = model.board().version;
    const qsizetype activities = model.activities().size();
    QList<Board> announced;
    // The callback is set only after the setup edit, so that edit is not counted. Each announced
    // board is copied, which allows comparing it with the model after the call.
    model.setOnChange([&](const Board& board) { announced.append(board); });

    const QString id = uuidString(uid(0xC0));
    // The calls share one model and depend on their order. Reopening the still open thread
    // announces nothing, the first resolve announces once and the second not at all. A reply with
    // resolve announces twice, even though the thread is already resolved by then. A blank reply
    // and a coordinate given as text are errors without an announcement.
    const struct {
        QString input;
        int announcements;
        bool isError;
    } calls[] = {
        {QStringLiteral(R"({"action":"reopen","id":"%1"})").arg(id), 0, false},
        {QStringLiteral(R"({"action":"resolve","id":"%1"})").arg(id), 1, false},
        {QStringLiteral(R"({"action":"resolve","id":"%1"})").arg(id), 0, false},
        {QStringLiteral(R"({"action":"reply","id":"%1","text":"はい","resolve":true})").arg(id), 2, false},
        {QStringLiteral(R"({"action":"reply","id":"%1","text":" "})").arg(id), 0, true},
        {QStringLiteral(R"({"action":"add","text":"新しい","x":"nan","y":1})"), 0, true},
        {QStringLiteral(R"({"action":"add","text":"新しい","target":"%1"})").arg(uuidString(uid(1))), 1, false},
    };
    for (const auto& c : calls) {
        // Clearing here makes the expected number count for one call, not for the sum so far.
        announced.clear();
        const BoardTools::Outcome outcome = BoardTools::execute(QStringLiteral("comment"), json(c.input), model, agent);
        EXPECT_EQ(outcome.isError, c.isError) << c.input.toStdString();
        EXPECT_EQ(announced.size(), c.announcements) << c.input.toStdString();
        // The last announcement must carry the final state of the call. The guard is needed
        // because last() may not be called on an empty list.
        if (!announced.isEmpty()) {
            EXPECT_EQ(announced.last(), model.board());
        }
        EXPECT_EQ(model.board().version, version);
        EXPECT_EQ(model.activities().size(), activities);
    }
    // Two threads remain: the one from the setup and the one from the final add, so the rejected
    // add left nothing behind. The size is asserted because the next lines index into the list.
    ASSERT_EQ(model.board().comments.size(), 2);
    EXPECT_TRUE(model.board().comments[0].isResolved());
    EXPECT_EQ(model.board().comments[1].target, uid(1));
}

TEST(BoardModelDatabaseTools, eachChangeIsOneActivityAndTheViewLiesNearTheVisibleCentre)
{
    BoardModel model(makeBoard({makeNode(uid(1), NodeKind::note, {}, {-40, -40, 300, 200})}), person, QStringLiteral("/p"), {});
    model.setCanvasSize({1200, 800});
    // The canvas size and viewport are set before the centre is read and before the tool runs,
    // because the place of the new view is checked against that centre.
    model.setViewport(CanvasViewport({100, 50}, 0.5));
    const Point centre = model.visibleCenter();
    // This copy is taken before the tool runs; otherwise the new view would count as an obstacle
    // in its own placement check below.
    const QList<BoardNode> before = model.board().nodes;
    const QString id = uuidString(uid(0xDB));
    const BoardTools::Outcome created = BoardTools::execute(
        QStringLiteral("create_database"),
        json(QStringLiteral(R"({"base_version":0,"id":"%1","name":"課題","records":[{"id":"r1","title":"一"}]})").arg(id)), model,
        agent);
    ASSERT_FALSE(created.isError) << created.result.toStdString();
    ASSERT_EQ(model.activities().size(), 1);
    EXPECT_EQ(created.activityID, model.activities().last().id);
    EXPECT_EQ(model.activities().last().summary, QStringLiteral("DBを作成"));
    EXPECT_EQ(model.activities().last().author, agent);
    const BoardNode& view = model.board().nodes.last();
    // The wanted origin is the visible centre minus half the size, 760 / 2 = 380 and 420 / 2 =
    // 210, so the view is centred there unless the earlier nodes push it aside.
    EXPECT_EQ(view.frame.origin,
              LayoutEngine::freeSpot({760, 420}, {centre.x - 380, centre.y - 210}, before, false, 32));

    // With plan set, the tool reports success but changes nothing: the history stays at one
    // activity and the record remains. The real update can therefore pass the same base_version of
    // 1 afterwards.
    const BoardTools::Outcome planned = BoardTools::execute(
        QStringLiteral("update_database"),
        json(QStringLiteral(R"({"base_version":1,"plan":true,"id":"%1","operations":[{"op":"delete_record","id":"r1"}]})").arg(id)),
        model, agent);
    EXPECT_FALSE(planned.isError) << planned.result.toStdString();
    EXPECT_EQ(model.activities().size(), 1);
    EXPECT_EQ(model.board().database(uid(0xDB))->records.size(), 1);

    // Two operations in one call give one activity, so the history grows from 1 to 2, not to 3.
    const BoardTools::Outcome updated = BoardTools::execute(
        QStringLiteral("update_database"),
        json(QStringLiteral(R"({"base_version":1,"id":"%1","operations":[{"op":"delete_record","id":"r1"},{"op":"rename","name":"空"}]})").arg(id)),
        model, agent);
    ASSERT_FALSE(updated.isError) << updated.result.toStdString();
    ASSERT_EQ(model.activities().size(), 2);
    EXPECT_EQ(model.activities().last().summary, QStringLiteral("DBを編集"));
    EXPECT_EQ(updated.activityID, model.activities().last().id);
    EXPECT_TRUE(model.board().database(uid(0xDB))->records.isEmpty());
}

} // namespace
} // namespace board_model_agent_tools_tests
