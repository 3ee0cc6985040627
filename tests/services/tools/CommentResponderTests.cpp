// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardTestSupport.h"
#include "domain/comments/BoardComment.h"
#include "domain/core/Uuid.h"
#include "domain/presets/ComponentRegistry.h"
#include "services/tools/CommentResponder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace comment_responder_tests {

using namespace wexly;
using wexly::test::makeBoard;
using wexly::test::makeEdge;
using wexly::test::makeFrame;
using wexly::test::makeNode;
using wexly::test::uid;

namespace {

// Turns comment threads on a board into text for an agent, and the agent's text back into parts,
// and checks the results. File excerpts are cut first, then go into a prompt with the nodes and
// the conversation; a reply is split into an answer and optional work, and a thread can be handed
// on as a request, a chip and a context. The tests share only constants: each builds its own board
// or temporary folder. Many expected texts are written out in full, so a changed space or line
// break fails them.
const Author person = Author::human(QStringLiteral("佐藤"));
// The name 助手 appears in no expected text, because prompts and handoffs show this speaker as AI.
const Author agent = Author::agent(uid(0xAAAA), QStringLiteral("助手"));

// ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper, not
// the calling test. The QFile closes at the end of the scope, so the bytes are on disk before the
// test reads them.
void write(const QString& path, const QByteArray& bytes)
{
    // Makes missing parent folders, which sub/hidden.txt needs.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The letter changes from line to line, a to z and round again, so a cut in the wrong place shows.
// lines(130, 3) gives 130 × 4 = 520 bytes, line feeds included.
QByteArray lines(int count, int width)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += QByteArray(width, char('a' + i % 26)) + '\n';
    return out;
}

QString kindName(NodeKind kind) { return ComponentRegistry::definition(kind).name; }

// An empty optional means that the editor holds no unsaved text, so the file on disk is read.
const auto noUnsaved = [](const QString&) { return std::optional<QString>(); };

// Works on its own copy of the node, so the caller's node stays as it was. A key that is already
// set is replaced.
BoardNode with(BoardNode node, const char* key, const JSONValue& value)
{
    node.props.insert(QString::fromLatin1(key), value);
    return node;
}

// The id is set after create because the handoff text quotes it and must be known in advance. The
// message list may be empty.
BoardComment thread(QList<BoardComment::Message> messages, std::optional<QUuid> target = {})
{
    BoardComment comment = BoardComment::create({5, 5}, std::move(messages), target);
    comment.id = uid(0xC0);
    return comment;
}

TEST(CommentResponderExcerpts, twoPathsAtMostWithinOneBudget)
{
    QTemporaryDir project;
    const QString root = project.path();
    write(root + "/a.txt", lines(130, 3));
    write(root + "/b.txt", "second\nfile\n");
    write(root + "/c.txt", "third");
    write(root + "/big.txt", lines(120, 80)); // 9,720 characters in its 120 lines
    // Lies inside the project and matches no hidden pattern passed below, so its refusal comes
    // from excerpts itself.
    write(root + "/.env", "SECRET=1");
    write(root + "/sub/hidden.txt", "hidden");
    // The byte 0xFF never occurs in UTF-8, so this text cannot be decoded.
    write(root + "/bad.txt", QByteArray("\xff\xfe broken"));
    QTemporaryDir outside;
    write(outside.path() + "/out.txt", "outside");
    // The link's own path is inside the project and only its target is not, so looking at the path
    // text alone would let it through.
    ASSERT_EQ(::symlink(QFile::encodeName(outside.path() + "/out.txt").constData(),
                        QFile::encodeName(root + "/link.txt").constData()),
              0);
    // A plain blocking open of a FIFO for reading waits for a writer, and none comes here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/pipe").constData(), 0600), 0);

    // A text cut at 120 lines ends without its last line feed: 120 × 4 − 1 = 479 characters. The
    // uncut b.txt keeps its own.
    const QString a120 = QString::fromLatin1(lines(120, 3)).chopped(1);
    // A refused path still uses up one of the two places, so c.txt in third place gives nothing
    // even when both before it fail. The budget is 6000 characters: big.txt has 81 a line, so the
    // cut falls after 74 full lines (5994) and 6 characters of the next. An absolute path is
    // refused even when it points into the project.
    const struct {
        QStringList paths;
        QList<CommentResponder::Excerpt> expected;
    } cases[] = {
        // The first is hidden; only the second is read, the third is not considered.
        {{QStringLiteral("sub/hidden.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")},
         {{QStringLiteral("b.txt"), QStringLiteral("second\nfile\n")}}},
        // 130 short lines give their first 120; the second file gets what is left.
        {{QStringLiteral("a.txt"), QStringLiteral("b.txt")},
         {{QStringLiteral("a.txt"), a120}, {QStringLiteral("b.txt"), QStringLiteral("second\nfile\n")}}},
        // A first file over the budget spends it all; the second is skipped.
        {{QStringLiteral("big.txt"), QStringLiteral("b.txt")},
         {{QStringLiteral("big.txt"), QString::fromLatin1(lines(120, 80)).left(6000)}}},
        {{QStringLiteral("../x/b.txt"), QStringLiteral("~/b.txt"), QStringLiteral("c.txt")}, {}},
        {{root + QStringLiteral("/b.txt"), QStringLiteral(".env"), QStringLiteral("c.txt")}, {}},
        // A link out of the project, a FIFO and a file that is no UTF-8 give nothing, and the
        // FIFO never blocks the caller.
        {{QStringLiteral("link.txt"), QStringLiteral("pipe")}, {}},
        {{QStringLiteral("bad.txt"), QStringLiteral("missing.txt"), QStringLiteral("c.txt")}, {}},
    };
    for (const auto& c : cases) {
        const QList<CommentResponder::Excerpt> got =
            CommentResponder::excerpts(c.paths, root, {QStringLiteral("sub/**")}, noUnsaved);
        EXPECT_EQ(got, c.expected) << c.paths.join(u' ').toStdString();
    }
    // The editor's unsaved text comes first.
    const auto unsaved = [](const QString& path) {
        // The lookup gets the relative path as the caller gave it, not one joined to root.
        return path == u"b.txt" ? std::optional<QString>(QStringLiteral("unsaved")) : std::nullopt;
    };
    EXPECT_EQ(CommentResponder::excerpts({QStringLiteral("b.txt")}, root, {}, unsaved),
              (QList<CommentResponder::Excerpt>{{QStringLiteral("b.txt"), QStringLiteral("unsaved")}}));
}

TEST(CommentResponderPrompt, sectionsForNodesPointsFilesAndTheConversation)
{
    // The commented node's own title keeps its line break in the prompt, while the text of a node
    // listed inside it is put on one line.
    BoardNode frame = with(makeFrame(uid(1), {}, {0, 0, 600, 400}), "title", JSONValue(QStringLiteral("設計\n案")));
    // Has no content, so the list of things inside the frame leaves it out.
    BoardNode empty = makeNode(uid(2), NodeKind::note, uid(1));
    // The empty cell still takes its column: the second row is printed as an empty text, then the
    // separator and 3.
    BoardNode table = with(makeNode(uid(3), NodeKind::table, uid(1)), "cells",
                           *JSONValue::parse(QByteArrayView(R"([["名前","年"],["","3"]])")));
    BoardNode note = with(makeNode(uid(4), NodeKind::note, uid(1)), "text", JSONValue(QStringLiteral("メモ\n二行")));
    Board board = makeBoard({frame, empty, table, note});
    board.name = QStringLiteral("計画");
    BoardEdge edge = makeEdge(uid(9), uid(3), uid(4), EdgeKind::flow);
    edge.label = QStringLiteral("次");
    board.edges.append(edge);
    // Joins the frame itself to a note inside it, and the prompt does not list it. Only the line
    // between two things inside the frame appears.
    BoardEdge outside = makeEdge(uid(10), uid(1), uid(4));
    board.edges.append(outside);

    const BoardComment onFrame =
        thread({BoardComment::Message::create(person, QStringLiteral("どう？")),
                BoardComment::Message::create(agent, QStringLiteral("良い")),
                BoardComment::Message::create(person, QStringLiteral("直して"))},
               uid(1));
    const QString text = CommentResponder::prompt(onFrame, board, {{QStringLiteral("src/a.js"), QStringLiteral("let a")}});
    // frameName holds the name of uid(3), the table where the listed line starts; noteName is its
    // end.
    const QString frameName = board.displayName(uid(3)), noteName = board.displayName(uid(4));
    EXPECT_EQ(text, QStringLiteral("ボード「計画」のコメントです。\n\n付いている要素：") + kindName(NodeKind::frame) +
                        QStringLiteral("「設計\n案」\n中にある物：\n- ") + kindName(NodeKind::table) +
                        QStringLiteral("「」\n    表：名前 | 年\n     | 3\n- ") + kindName(NodeKind::note) +
                        QStringLiteral("「メモ 二行」\n線：\n- ") +
                        frameName + QStringLiteral(" → ") + noteName +
                        QStringLiteral("（次へ：次）\n\n付けたファイル src/a.js の抜粋：\n```\nlet a\n```\n\n"
                                       "会話（最後が聞かれていること）：\n佐藤：どう？\nAI：良い\n佐藤：直して"));

    // On a board point, or on nodes that are all gone.
    for (const std::optional<QUuid>& target : {std::optional<QUuid>(), std::optional<QUuid>(uid(77))}) {
        // uid(77) is not on the board, so that thread must read the same as one without a target.
        // Sections are parted by blank lines: index 0 names the board and index 1 says what the
        // comment is attached to.
        const QString point =
            CommentResponder::prompt(thread({BoardComment::Message::create(person, QStringLiteral("?"))}, target), board, {});
        EXPECT_EQ(point.split(QStringLiteral("\n\n")).value(1), QStringLiteral("ボードの場所に付いたコメント（要素には付いていない）。"));
    }
}

TEST(CommentResponderPrompt, entitiesListTheirColumns)
{
    BoardNode entity = with(makeNode(uid(1), NodeKind::entity), "title", JSONValue(QStringLiteral("users")));
    entity.props.insert(QStringLiteral("columns"),
                        *JSONValue::parse(QByteArrayView(R"([{"name":"id","type":"int","key":"pk"},
                            {"name":"team","type":"int","key":"fk","null":true},{"name":"memo","type":"text"}])")));
    const Board board = makeBoard({entity});
    // A column is written as name, type and key. A nullable one has a question mark right after
    // its type, as in team int? fk.
    EXPECT_EQ(CommentResponder::describe(entity, board),
              kindName(NodeKind::entity) + QStringLiteral("「users」\n列：id int pk, team int? fk, memo text"));
}

TEST(CommentResponderReplies, theLastMarkerLineIsTheWork)
{
    // Only the last marker line is taken out, so an earlier one stays in the answer as plain text.
    // Blanks may stand before the marker, and text after its line is kept. A marker with no text
    // gives no work; if nothing else is left, a fixed sentence becomes the answer, but an empty
    // reply stays empty.
    const struct {
        QString reply;
        QString answer;
        std::optional<QString> work;
    } cases[] = {
        {QStringLiteral("直せます。\n［作業］ 見出しを直す "), QStringLiteral("直せます。"), QStringLiteral("見出しを直す")},
        {QStringLiteral("［作業］"), QStringLiteral("作業が要りそうです。"), std::nullopt},
        {QStringLiteral("  答えだけ \n"), QStringLiteral("答えだけ"), std::nullopt},
        {QStringLiteral("［作業］一つ目\n説明\n\t［作業］二つ目"), QStringLiteral("［作業］一つ目\n説明"), QStringLiteral("二つ目")},
        {QStringLiteral("前\n［作業］ \t\n後"), QStringLiteral("前\n後"), std::nullopt},
        // A reply with CRLF line ends, and a work line of a carriage return and a space.
        {QStringLiteral("直せます。\r\n［作業］ 見出しを直す\r\n"), QStringLiteral("直せます。"), QStringLiteral("見出しを直す")},
        {QStringLiteral("前\n［作業］\r \n後"), QStringLiteral("前\n後"), std::nullopt},
        {QString(), QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        const CommentResponder::Reply got = CommentResponder::parse(c.reply);
        EXPECT_EQ(got.answer, c.answer) << c.reply.toStdString();
        EXPECT_EQ(got.work, c.work) << c.reply.toStdString();
    }
}

TEST(CommentResponderHandoff, requestChipAndContext)
{
    const Board board = makeBoard({with(makeNode(uid(1)), "text", JSONValue(QStringLiteral("付箋")))});
    BoardComment two = thread({BoardComment::Message::create(person, QStringLiteral("これを直して")),
                               BoardComment::Message::create(agent, QStringLiteral("どこを？"))},
                              uid(1));
    // uid(2) is not on the board, yet it counts towards the 2 in the chip and is named in the
    // context.
    two.additionalTargets = QList<QUuid>{uid(2)};
    const CommentResponder::Handoff handed = CommentResponder::handoff(two, board);
    // The agent wrote last, but the request is the person's message.
    EXPECT_EQ(handed.request, QStringLiteral("これを直して"));
    EXPECT_EQ(handed.chip, QStringLiteral("選択 2 件"));
    EXPECT_EQ(handed.context,
              QStringLiteral("コメント（id ") + uuidString(uid(0xC0)) + QStringLiteral("、「付箋」（id ") + uuidString(uid(1)) +
                  QStringLiteral("）、「") + board.displayName(uid(2)) + QStringLiteral("」（id ") + uuidString(uid(2)) +
                  QStringLiteral("）に付いている）から頼まれた作業です。\n作業：これを直して\n\nコメントの会話：\n佐藤：これを直して\nAI：どこを？\n\n"
                                 "終わったら、comment の道具でこのコメントに何をしたかを短く返信してください。解決にはしないでください（解決にするか"
                                 "は人が決めます。人がはっきり頼んだときだけ resolve）。"));

    // With no message from a person, the agent's text becomes the request.
    BoardComment worked = thread({BoardComment::Message::create(agent, QStringLiteral("AI だけ"))}, uid(1));
    EXPECT_EQ(CommentResponder::handoff(worked, board).request, QStringLiteral("AI だけ"));
    EXPECT_EQ(CommentResponder::handoff(worked, board).chip, QStringLiteral("コメント：付箋"));
    // Work that is set wins over the messages even when it is empty, so the request is empty too.
    worked.work = QString();
    EXPECT_EQ(CommentResponder::handoff(worked, board).request, QString());
    // No messages and no target: the chip has no name to show, and the context says that the
    // thread is on the board itself.
    const BoardComment point = thread({});
    EXPECT_EQ(CommentResponder::handoff(point, board).chip, QStringLiteral("コメント"));
    EXPECT_TRUE(CommentResponder::handoff(point, board).context.contains(QStringLiteral("、ボードの場所に付いている）")));
}

} // namespace
} // namespace comment_responder_tests
