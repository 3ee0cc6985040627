// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/Board.h"
#include "services/agent/AgentRunner.h"
#include "services/ai/AnthropicProvider.h"
#include "services/ai/UsageLedger.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtCore/QBuffer>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace agent_runner_tests {

using namespace wexly;

namespace {

// Turns are built by hand with these helpers and handed to AgentRunner's static functions, and the
// results are compared as whole values. The checks cover token estimates, shortening of old
// results, what is stored and resumed, money spent and the state note.
ChatTurn user(QList<ContentBlock> blocks)
{
    return {ChatRole::user, std::move(blocks)};
}

ChatTurn assistant(QList<ContentBlock> blocks)
{
    return {ChatRole::assistant, std::move(blocks)};
}

// The last flag is true here, while the picture results in the compaction test pass false, so
// comparing whole blocks also shows that shortening keeps the flag.
ContentBlock result(const QString& content)
{
    return ContentBlock::toolResult(QStringLiteral("t"), content, true);
}

// Gives bare base64 of a real PNG, because pictureTokens takes the sides from the picture's own
// head.
QString png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// Measures the turn as the provider encodes it, so the expected estimates follow the wire format
// instead of repeating fixed lengths.
qint64 jsonBytes(const ChatTurn& turn)
{
    return qint64(AnthropicProvider::encode(turn).encoded()->size());
}

TEST(AgentRunner, estimatedTokensCountJSONAtThreeBytesAndPicturesByTheirSize)
{
    EXPECT_EQ(AgentRunner::estimatedTokens({}), 0);
    const ChatTurn abc = user({ContentBlock::text(QStringLiteral("abc"))});
    EXPECT_EQ(AgentRunner::estimatedTokens({abc}), jsonBytes(abc) / 3);
    // The bytes of all turns are summed before the division. With turns of 50 bytes, two give 100
    // / 3 = 33, where dividing each first would give 32.
    EXPECT_EQ(AgentRunner::estimatedTokens({abc, abc}), 2 * jsonBytes(abc) / 3);

    const QString window = png(1596, 996);
    // Pixels are divided by 750 and rounded up: 1596 × 996 = 1589616, which gives 2120. A single
    // pixel still costs 1.
    EXPECT_EQ(AgentRunner::pictureTokens(window), (1596LL * 996 + 749) / 750);
    EXPECT_EQ(AgentRunner::pictureTokens(png(1, 1)), 1);
    const ChatTurn pictured = user({ContentBlock::toolResultImages(QStringLiteral("t"), QStringLiteral("絵"), {window}, false)});
    const ChatTurn withoutData = user({ContentBlock::toolResultImages(QStringLiteral("t"), QStringLiteral("絵"), {QString()}, false)});
    // The picture's base64 is left out of the byte count: the turn is measured with an empty
    // string in its place, and the 2120 from the picture's sides is added.
    EXPECT_EQ(AgentRunner::estimatedTokens({pictured}), jsonBytes(withoutData) / 3 + 2120);
    // Data whose head does not read counts by its length, as any text would.
    for (const QString& unreadable : {QStringLiteral("AAAA"), QString(window).replace(0, 4, QStringLiteral("AAAA")), QString()}) {
        const ChatTurn odd = user({ContentBlock::toolResultImages(QStringLiteral("t"), QString(), {unreadable}, false)});
        // Overwriting four base64 characters spoils the first three bytes of the PNG signature, so
        // even an otherwise complete picture has no readable size. The answer is then no value,
        // not 0.
        EXPECT_FALSE(AgentRunner::pictureTokens(unreadable).has_value());
        EXPECT_EQ(AgentRunner::estimatedTokens({odd}), jsonBytes(odd) / 3);
    }
}

TEST(AgentRunner, compactionShortensOldResultsOnly)
{
    const QString exact(400, u'あ');
    // One character past the 400 that still pass whole. The emoji takes two UTF-16 units, so the
    // string's size is 402.
    const QString over = QString(400, u'い') + QStringLiteral("😀");
    const QList<ChatTurn> turns{
        user({result(exact), result(over), ContentBlock::toolResultImages(QStringLiteral("p"), QStringLiteral("短い"), {QStringLiteral("AAAA")}, false),
              ContentBlock::text(QString(900, u'x'))}),
        assistant({ContentBlock::text(QString(900, u'y')), ContentBlock::toolUse(QStringLiteral("a"), QStringLiteral("b"), JSONValue())}),
        user({result(over)}),
    };
    // With 1, the last turn keeps its long result, while the same text in the first turn is cut.
    const QList<ChatTurn> compact = AgentRunner::compacted(turns, 1);
    ASSERT_EQ(compact.size(), 3);
    EXPECT_EQ(compact[0].content[0], result(exact));
    // A result over the limit drops to its first 240 characters plus the notice, well below the
    // 400 that triggered the cut.
    EXPECT_EQ(compact[0].content[1],
              result(QString(240, u'い') + QStringLiteral("\n…（古い結果なので省いた。要るなら読み直す）")));
    // An old picture result loses its pictures whatever the length of its text, and becomes a
    // plain result with the same id and flag.
    EXPECT_EQ(compact[0].content[2],
              ContentBlock::toolResult(QStringLiteral("p"), QStringLiteral("短い\n…（古い絵は省いた）"), false));
    // Only tool results shrink: 900 characters of ordinary text stay, in the user's turn and in
    // the assistant's.
    EXPECT_EQ(compact[0].content[3], turns[0].content[3]);
    EXPECT_EQ(compact[1], turns[1]);
    EXPECT_EQ(compact[2], turns[2]);
    // Keeping as many turns as there are, or more, changes nothing.
    EXPECT_EQ(AgentRunner::compacted(turns, 3), turns);
    EXPECT_EQ(AgentRunner::compacted(turns, 6), turns);
    EXPECT_EQ(AgentRunner::compacted({}, 6), QList<ChatTurn>());
}

TEST(AgentRunner, storedAndResumedTurns)
{
    const ChatTurn pictures = user({ContentBlock::toolResultImages(QStringLiteral("p"), QStringLiteral("描いた"),
                                                                  {QStringLiteral("AAAA"), QStringLiteral("BBBB")}, true),
                                    ContentBlock::toolResultImages(QStringLiteral("q"), QStringLiteral("なし"), {}, false)});
    const QList<ChatTurn> stored = AgentRunner::storableTurns({pictures});
    // Stored turns replace the pictures with a line giving their number, here 2. A result that had
    // none gets no such line.
    EXPECT_EQ(stored[0].content[0], ContentBlock::toolResultImages(QStringLiteral("p"),
                                                                  QStringLiteral("描いた\n（絵 2 枚は会話の記録に残していない）"), {}, true));
    EXPECT_EQ(stored[0].content[1], pictures.content[1]);

    const ChatTurn asked = user({ContentBlock::text(QStringLiteral("頼み"))});
    const ChatTurn calling = assistant({ContentBlock::text(QStringLiteral("a")),
                                        ContentBlock::toolUse(QStringLiteral("t"), QStringLiteral("n"), JSONValue(JSONObject()))});
    const ChatTurn saying = assistant({ContentBlock::text(QStringLiteral("done"))});
    // At the end of the list a turn with an unanswered call goes whole, its text included, and
    // this repeats: {asked, calling, calling} falls back to {asked}. Further in, only the call is
    // removed, and a turn left with no content disappears.
    const struct {
        QList<ChatTurn> turns;
        QList<ChatTurn> resumable;
    } cases[] = {
        {{asked, calling}, {asked}},
        {{asked, saying}, {asked, saying}},
        {{asked, calling, calling}, {asked}},
        {{calling}, {}},
        {{}, {}},
        // A call answered by no result (a reply cut inside it, saved so) is dropped, its text kept.
        {{asked, calling, asked}, {asked, assistant({ContentBlock::text(QStringLiteral("a"))}), asked}},
        {{asked, assistant({calling.content[1]}), asked}, {asked, asked}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(AgentRunner::resumableTurns(test.turns), test.resumable);
}

TEST(AgentRunner, spentCountsChatRecordsFromTheMoment)
{
    UsageLedger& ledger = UsageLedger::shared();
    const Date since{2000000000};
    // The ledger is shared by the whole process and may already hold records, so the test measures
    // the difference. The moment chosen lies decades ahead, which keeps records stamped with the
    // current time out of the sum.
    const double before = AgentRunner::spent(since);
    ledger.add(QStringLiteral("claude-haiku-4-5"), {1000000, 0, 0, 0}, QStringLiteral("chat"), since);
    ledger.add(QStringLiteral("claude-haiku-4-5"), {1000000, 0, 0, 0}, QStringLiteral("tour"), since);
    ledger.add(QStringLiteral("claude-haiku-4-5"), {2000000, 0, 0, 0}, QStringLiteral("chat"), Date{since.secondsSince2001 - 1});
    // Only the first record counts: the second has another purpose and the third is one second too
    // early. A record exactly at the moment is included.
    EXPECT_DOUBLE_EQ(AgentRunner::spent(since) - before, 1.0);
}

TEST(AgentRunner, theStateNote)
{
    Board board;
    board.name = QStringLiteral("設計");
    board.version = 12;
    board.nodes.resize(3);
    EXPECT_EQ(AgentRunner::stateNote(board, {}), QStringLiteral("［今の状態］ボード「設計」要素 3 件・版 12・選択 0 件"));
    // These random ids belong to no node of the board, yet the note says 2: the selection is
    // counted as given.
    EXPECT_EQ(AgentRunner::stateNote(board, {QUuid::createUuid(), QUuid::createUuid()}),
              QStringLiteral("［今の状態］ボード「設計」要素 3 件・版 12・選択 2 件"));
}

} // namespace

} // namespace agent_runner_tests
