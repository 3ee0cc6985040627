// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/Activity.h"
#include "domain/board/BoardCommand.h"
#include "domain/board/BoardError.h"
#include "domain/database/DatabaseError.h"

#include "BoardTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_command_tests {

using namespace wexly;
using namespace wexly::test;

// An update is named after the first thing it carries: props, then a frame, then the parent. So
// props together with a frame read as a change of content, and an update carrying nothing falls
// through to the parent's text.
TEST(BoardCommand, Summaries)
{
    const JSONObject props{{"text", "x"}};
    // An empty props object still counts as given and reads as a change of content, unlike props
    // left out. Counts are taken from the list as it stands: deleting ids 1, 1 and 2 says three.
    const struct {
        BoardCommand command;
        const char* summary;
    } cases[] = {
        {BoardCommand::createDatabase(BoardDatabase{}), "データベースを作る"},
        {BoardCommand::editDatabase(uid(1), {}), "データベースを編集"},
        {BoardCommand::create(makeNode(uid(1), NodeKind::note)), "付箋を置く"},
        {BoardCommand::create(makeNode(uid(1), NodeKind::database)), "データベースを置く"},
        {BoardCommand::create(makeNode(uid(1), NodeKind::shape)), "図形を置く"},
        // A kind without a catalogue entry takes the frame's name.
        {BoardCommand::create(makeNode(uid(1), NodeKind::box)), "フレームを置く"},
        {BoardCommand::update(uid(1), props, Rect(0, 0, 10, 10)), "内容を変える"},
        {BoardCommand::update(uid(1), JSONObject{}), "内容を変える"},
        {BoardCommand::update(uid(1), {}, {}, std::optional<QUuid>(uid(2))), "所属を変える"},
        {BoardCommand::update(uid(1), {}, {}, std::optional<QUuid>()), "所属を変える"},
        {BoardCommand::update(uid(1)), "所属を変える"},
        {BoardCommand::update(uid(1), {}, Rect(0, 0, 10, 10)), "動かす"},
        {BoardCommand::delete_({}), "0 件を消す"},
        {BoardCommand::delete_({uid(1), uid(1), uid(2)}), "3 件を消す"},
        {BoardCommand::connect(makeEdge(uid(1), uid(2), uid(3))), "つなぐ"},
        {BoardCommand::updateEdge(makeEdge(uid(1), uid(2), uid(3))), "線を変える"},
        {BoardCommand::disconnect({uid(1)}), "つながりを外す"},
        {BoardCommand::arrange(uid(1), FrameLayout::grid), "並べ方をグリッドにする"},
        {BoardCommand::arrange(uid(1), FrameLayout::flow), "並べ方を折り返しにする"},
        {BoardCommand::bringToFront(uid(1)), "最前面へ"},
        {BoardCommand::pin({uid(1)}, true), "1 件を固定"},
        {BoardCommand::pin({uid(1), uid(2)}, false), "2 件の固定を解く"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.command.summary(), QString::fromUtf8(c.summary));
}

TEST(BoardCommand, EqualityAndHashCoverCaseAndPayload)
{
    // The parent of an update has three states that must stay apart: not mentioned, set to none,
    // and set to a node. An inner empty optional means "take it out of its parent", which is not
    // the same as leaving the parent alone. Likewise, missing props differ from empty ones.
    const QList<BoardCommand> distinct = {
        BoardCommand::delete_({uid(1)}),
        BoardCommand::disconnect({uid(1)}),
        BoardCommand::pin({uid(1)}, true),
        BoardCommand::pin({uid(1)}, false),
        BoardCommand::update(uid(1)),
        BoardCommand::update(uid(1), {}, {}, std::optional<QUuid>()),
        BoardCommand::update(uid(1), {}, {}, std::optional<QUuid>(uid(2))),
        BoardCommand::update(uid(1), JSONObject{}),
        BoardCommand::arrange(uid(1), FrameLayout::row),
        BoardCommand::arrange(uid(1), FrameLayout::column),
    };
    QSet<size_t> hashes;
    for (qsizetype i = 0; i < distinct.size(); ++i) {
        // Every pair is compared in both orders, so the comparison is also checked for symmetry,
        // and each command against itself.
        for (qsizetype j = 0; j < distinct.size(); ++j)
            EXPECT_EQ(distinct[i] == distinct[j], i == j) << i << " " << j;
        hashes.insert(qHash(distinct[i]));
    }
    // Unequal values may share a hash in general. That these ten do not shows that both the case
    // and its payload go into it.
    EXPECT_EQ(hashes.size(), distinct.size());
    // Two commands built separately, so equal content has to give an equal hash, as a hash
    // container requires.
    EXPECT_EQ(qHash(BoardCommand::pin({uid(1)}, true)), qHash(BoardCommand::pin({uid(1)}, true)));
}

TEST(BoardError, Messages)
{
    const QUuid id = QUuid::fromString(QStringLiteral("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"));
    // An id is shortened to its first eight digits in capitals: 0a1b2c3d-… reads 0A1B2C3D.
    // Database errors pass their text on unchanged, whether given as a string or as an error
    // object. The stale version case runs up to the largest signed 64-bit number, so neither
    // version may be narrowed on the way.
    const struct {
        BoardError error;
        const char* message;
    } cases[] = {
        {BoardError::database(QStringLiteral("項目が見つかりません")), "項目が見つかりません"},
        {BoardError::database(DatabaseError{QStringLiteral("DBの名前を入力してください")}),
         "DBの名前を入力してください"},
        {BoardError::nodeNotFound(id), "要素が見つからない: 0A1B2C3D"},
        {BoardError::duplicateNode(id), "同じ ID の要素がある: 0A1B2C3D"},
        {BoardError::edgeNotFound(id), "線が見つからない: 0A1B2C3D"},
        {BoardError::notAFrame(id), "フレームではない: 0A1B2C3D"},
        {BoardError::staleVersion(7, 9), "ボードが更新されている（版 7 に対して現在 9）"},
        {BoardError::staleVersion(-1, 9223372036854775807LL),
         "ボードが更新されている（版 -1 に対して現在 9223372036854775807）"},
        {BoardError::editedByPerson(id), "人がこのスライドを直している。直し終わってから変える: 0A1B2C3D"},
        {BoardError::invalidEdge(), "線の両端が正しくない"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error.message(), QString::fromUtf8(c.message));

    EXPECT_EQ(BoardError::nodeNotFound(id), BoardError::nodeNotFound(id));
    // The same id under another case is another error, so the case has to enter both equality and
    // hash.
    EXPECT_NE(BoardError::nodeNotFound(id), BoardError::edgeNotFound(id));
    EXPECT_NE(qHash(BoardError::nodeNotFound(id)), qHash(BoardError::edgeNotFound(id)));
    // The two versions are not interchangeable: the first is the one the caller worked from, the
    // second the one the board has now.
    EXPECT_NE(BoardError::staleVersion(1, 2), BoardError::staleVersion(2, 1));
}

TEST(Activity, EqualityCoversEveryField)
{
    Activity a;
    a.author = Author::human(QStringLiteral("佐藤"));
    a.summary = QStringLiteral("付箋を置く");
    a.version = 3;
    // Before without a value and after with a node together describe a creation: the node was
    // touched but did not exist until then.
    a.nodesBefore.insert(uid(1), std::nullopt);
    a.nodesAfter.insert(uid(1), makeNode(uid(1)));
    EXPECT_TRUE(a.databasesBefore.isEmpty());

    Activity later = a;
    // One second on an otherwise identical copy is enough to make the two unequal.
    later.date.secondsSince2001 += 1;
    EXPECT_NE(later, a);

    // An empty entry (did not exist) is not the same as no entry (not touched).
    Activity untouched = a;
    untouched.nodesBefore.clear();
    EXPECT_NE(untouched, a);

    Activity copy = a;
    // Copying keeps the id and the date, which is why the copy is equal here; the id is replaced
    // only after this check.
    EXPECT_EQ(copy, a);
    EXPECT_EQ(qHash(copy), qHash(a));
    copy.id = QUuid::createUuid();
    EXPECT_NE(copy, a);
    // Each new activity draws its own id, so two made separately are unequal even with the same
    // content.
    EXPECT_NE(Activity().id, Activity().id);
}

} // namespace board_command_tests
