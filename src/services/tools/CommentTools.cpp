// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/tools/CommentTools.h"

#include "domain/board/Board.h"
#include "domain/board/BoardComments.h"
#include "domain/core/Uuid.h"
#include "domain/session/SessionText.h"
#include "services/tools/BoardToolHost.h"
#include "services/tools/BoardTools.h"
#include "services/tools/ToolSchema.h"

namespace wexly::CommentTools {

namespace {

// Lets agents answer, resolve, reopen and write comment threads on a board, and shows them which
// threads exist. A tool call is checked first and then changes the board through the host's
// changeComments, whose callback reports whether anything changed; bad input comes back as a
// refusal text. Reading goes two ways: as JSON for the open threads, and as a short notice about
// threads that wait for a reply or for work. Both give the thread id that a later call must name.
QString who(const Author& author, const std::optional<QUuid>& me)
{
    if (!author.isAgent())
        return QStringLiteral("human");
    // Without a session id to compare with, each agent counts as "other".
    return me && author.asAgent()->sessionID == *me ? QStringLiteral("me") : QStringLiteral("other");
}

// Work is waiting while the thread is open, has a work note and is not marked as handed off; a
// flag that is not set counts the same as false.
bool awaitsWork(const BoardComment& thread)
{
    return !thread.isResolved() && thread.work && thread.handedOff != true;
}

// The true marks the outcome as an error. No action row goes with it, so only the text explains
// the refusal.
BoardTools::Outcome refusal(const QString& text)
{
    return BoardTools::Outcome{text, true, {}, std::nullopt, std::nullopt};
}

// The row text is passed as a plain literal and localized here, while the text for the model is
// used as it stands.
BoardTools::Outcome done(const QString& text, const char* row)
{
    return BoardTools::Outcome{text, false, {ActionRow::make(ActionRow::Kind::readBoard, SessionText::localized(row))},
                               std::nullopt, std::nullopt};
}

// A missing key, a value that is not a string and a string of blanks all give the empty string, so
// callers need just one isEmpty test.
QString text(const JSONValue& input, QStringView key)
{
    const JSONValue* value = input.find(key);
    return value && value->isString() ? value->string().trimmed() : QString();
}

// A string that is no UUID is treated like a missing key. For add this means that x and y are
// looked at next.
std::optional<QUuid> id(const JSONValue& input, QStringView key)
{
    const JSONValue* value = input.find(key);
    return value && value->isString() ? uuidFromString(value->string()) : std::nullopt;
}

} // namespace

BoardTools::Outcome execute(const JSONValue& input, BoardToolHost& host, const Author& author)
{
    const JSONValue* actionValue = input.find(u"action");
    const QString action = actionValue && actionValue->isString() ? actionValue->string() : QString();
    // add is told apart early because it is the one action that needs no existing thread; the
    // other three share the lookup by id further down.
    const bool add = action == u"add";
    if (!add && action != u"reply" && action != u"resolve" && action != u"reopen")
        return refusal(QStringLiteral("action は reply・resolve・reopen・add のどれかです"));
    const QString written = text(input, u"text");

    if (add) {
        if (written.isEmpty())
            return refusal(QStringLiteral("text が空です"));
        Point point;
        std::optional<QUuid> target = id(input, u"target");
        if (target) {
            const BoardNode* node = host.board().node(*target);
            if (!node)
                return refusal(QStringLiteral("target の要素がありません"));
            // A frame may have a negative width or height, so it is normalized before its corner
            // is taken. A node at x 100, y 50 with size 200 by 80 gets its pin at (300, 50), the
            // upper right corner.
            const Rect frame = node->frame.standardized();
            point = {frame.maxX(), frame.minY()};
        } else {
            // Only finite numbers: a board file cannot hold a pin at infinity.
            const std::optional<double> x = BoardTools::number(input.find(u"x"));
            const std::optional<double> y = BoardTools::number(input.find(u"y"));
            if (!x || !y)
                return refusal(QStringLiteral("target か x・y を指定してください"));
            if (const std::optional<QString> problem = BoardTools::coordinateProblem(input))
                return refusal(*problem);
            point = {*x, *y};
        }
        // Filled from inside the callback, so that the new thread's id is at hand for the answer.
        // It stays empty when addComment writes nothing, which leads to the refusal below.
        std::optional<BoardComment> created;
        host.changeComments([&](Board& board) {
            created = addComment(board, written, author, point, target, false);
            return created.has_value();
        });
        if (!created)
            return refusal(QStringLiteral("書けませんでした"));
        return done(QStringLiteral("コメントを書きました id ") + uuidString(created->id), "コメントを書く");
    }

    const std::optional<QUuid> threadID = id(input, u"id");
    // A copy of the thread as it was before the change. An id that is missing, malformed or
    // unknown ends in the same refusal.
    const std::optional<BoardComment> before = threadID ? comment(host.board(), *threadID) : std::nullopt;
    if (!before)
        return refusal(QStringLiteral("そのコメントはありません（id を read_board の comments で確かめてください）"));
    // The first 40 characters of the thread let the answer say which comment was meant.
    const QString opening = excerpt(before->text(), 40);

    if (action == u"reply") {
        if (written.isEmpty())
            return refusal(QStringLiteral("text が空です"));
        host.changeComments([&](Board& board) { return reply(board, *threadID, written, author, false); });
        const JSONValue* resolve = input.find(u"resolve");
        // Only the JSON value true resolves; a string "true" is ignored. The reply is written
        // first, in a change of its own, so the thread is resolved with the reply already in it.
        if (resolve && resolve->isBool() && resolve->boolean())
            host.changeComments([&](Board& board) { return setResolved(board, *threadID, true, author); });
        return done(QStringLiteral("返信しました（コメント「") + opening + QStringLiteral("」）"), "コメントに返信");
    }
    // Just resolve and reopen get this far, so one flag decides the new state as well as the
    // answer.
    const bool resolving = action == u"resolve";
    host.changeComments([&](Board& board) { return setResolved(board, *threadID, resolving, author); });
    if (resolving)
        return done(QStringLiteral("解決にしました（「") + opening + QStringLiteral("」）"), "コメントを解決");
    return done(QStringLiteral("未解決に戻しました"), "コメントを未解決に戻す");
}

QString excerpt(const QString& text, qsizetype limit)
{
    // Counts only as far as the cut: a thread may hold megabytes.
    // (A blank in place of a line feed never joins characters, so twice the limit is plenty.)
    const QStringView prefix = SessionText::firstCharacters(text, 2 * limit + 2);
    QString flat = prefix.toString();
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Both tests are needed: the first tells whether the prefix reached the end of the text, the
    // second whether that text fits. With a limit of 40, a text of 40 characters comes back whole.
    // One of 50 lies fully inside the prefix of 82 but is cut, and one of 100 is already cut by
    // the prefix. A cut result has 40 characters and then the "…".
    if (prefix.size() == text.size() && !SessionText::hasMoreCharactersThan(flat, limit))
        return flat;
    return SessionText::firstCharacters(flat, limit).toString() + QStringLiteral("…");
}

// Only action is required by the schema, because what else is needed depends on it. execute makes
// those checks, so a new action or key has to be added in both places.
ToolDefinition definition()
{
    using ToolSchema::property;
    return {QStringLiteral("comment"),
            QStringLiteral("ボードのコメント（人が要素や場所に書いた会話）に答える。action: reply（id と text で返信）・resolve（id。解決にする。"
                           "人がはっきり解決を頼んだときだけ）・reopen（id）・add（text と、target の要素 id か x・y "
                           "で新しく書く）。返事を待っているコメントは describe_board と read_board の comments "
                           "に出る。頼まれたことをしたら、何をしたかを短く返信する。解決にするかは人が決める（S566）。"),
            ToolSchema::object(
                {{QStringLiteral("action"),
                  property(QStringLiteral("string"), {},
                           {QStringLiteral("reply"), QStringLiteral("resolve"), QStringLiteral("reopen"),
                            QStringLiteral("add")})},
                 {QStringLiteral("id"),
                  property(QStringLiteral("string"), QStringLiteral("コメントの id（reply・resolve・reopen）"))},
                 {QStringLiteral("text"), property(QStringLiteral("string"), QStringLiteral("書く文（reply・add）"))},
                 {QStringLiteral("target"),
                  property(QStringLiteral("string"), QStringLiteral("add：付ける要素の id（付けた要素の右上に出る）"))},
                 {QStringLiteral("x"), property(QStringLiteral("number"))},
                 {QStringLiteral("y"), property(QStringLiteral("number"))}},
                {QStringLiteral("action")})};
}

JSONArray json(const Board& board, const std::optional<IdSet>& nodeIDs, const std::optional<QUuid>& me)
{
    JSONArray out;
    for (const BoardComment& thread : openComments(board)) {
        const QList<QUuid> targets = thread.targetIDs();
        // With a set given, one shared target is enough to keep a thread. A thread pinned to a
        // bare place has no targets and drops out, and an empty set lets nothing through.
        if (nodeIDs) {
            bool shared = false;
            for (const QUuid& id : targets)
                shared = shared || nodeIDs->contains(id);
            if (!shared)
                continue;
        }
        JSONArray messages;
        // The by value is relative to the reading agent: "me" marks its own session's messages, so
        // it can tell them from those of other agents.
        for (const BoardComment::Message& message : thread.messages)
            messages.append(JSONValue(JSONObject{{QStringLiteral("by"), JSONValue(who(message.author, me))},
                                                 {QStringLiteral("name"), JSONValue(message.author.displayName())},
                                                 {QStringLiteral("text"), JSONValue(message.text)},
                                                 {QStringLiteral("at"), JSONValue(message.at.iso8601())}}));
        JSONObject object{{QStringLiteral("id"), JSONValue(uuidString(thread.id))},
                          {QStringLiteral("awaiting_reply"), JSONValue(thread.awaitsAI())},
                          {QStringLiteral("asks_ai"), JSONValue(thread.isAskingAI())},
                          {QStringLiteral("messages"), JSONValue(messages)}};
        // The list appears from two targets up; a single one is given by target alone.
        if (targets.size() >= 2) {
            JSONArray ids;
            for (const QUuid& id : targets)
                ids.append(JSONValue(uuidString(id)));
            object.insert(QStringLiteral("targets"), JSONValue(ids));
        }
        // Coordinates stand in when the target is not set or no longer on the board, so a reader
        // gets either a node it can look up or a place.
        if (thread.target && board.node(*thread.target)) {
            object.insert(QStringLiteral("target"), JSONValue(uuidString(*thread.target)));
            object.insert(QStringLiteral("target_name"), JSONValue(board.displayName(*thread.target)));
        } else {
            object.insert(QStringLiteral("x"), JSONValue(qint64(BoardTools::rounded(thread.point.x))));
            object.insert(QStringLiteral("y"), JSONValue(qint64(BoardTools::rounded(thread.point.y))));
        }
        out.append(JSONValue(object));
    }
    return out;
}

// All waiting threads are collected before any is written, because the opening sentence gives
// their full number while only 12 get a line. With 15 waiting, 12 are listed and the last line
// says 3 more.
QString awaitingText(const Board& board)
{
    // The pointers refer to elements of board.comments, which must not change while the text is
    // built.
    QList<const BoardComment*> selected;
    for (const BoardComment& thread : board.comments)
        if (thread.awaitsAI() || awaitsWork(thread))
            selected.append(&thread);
    if (selected.isEmpty())
        return {};
    QStringList lines;
    for (qsizetype i = 0; i < selected.size() && i < 12; ++i) {
        const BoardComment& thread = *selected[i];
        QString place = QStringLiteral("ボードの場所に");
        if (thread.target && board.node(*thread.target))
            place = QStringLiteral("「") + board.displayName(*thread.target) + QStringLiteral("」（id ") +
                    uuidString(*thread.target) + QStringLiteral("）に");
        const QString head = QStringLiteral("- コメント id ") + uuidString(thread.id) + QStringLiteral("：") + place;
        // A thread that waits for both a reply and work is shown as waiting for a reply, since its
        // last message then matters more than the note. A thread that does not await a reply was
        // selected for its work, so the note is there.
        if (thread.work && !thread.awaitsAI()) {
            lines.append(head + QStringLiteral(" 作業待ち「") + excerpt(*thread.work, 120) + QStringLiteral("」"));
            continue;
        }
        QString last;
        if (!thread.messages.isEmpty())
            last = thread.messages.last().author.displayName() + QStringLiteral("：") +
                   excerpt(thread.messages.last().text, 160);
        QString count;
        // The opening message is not a reply: a thread of 3 messages shows 2 replies and then the
        // last one.
        if (thread.messages.size() >= 2)
            count = QStringLiteral("（返信 ") + QString::number(thread.messages.size() - 1) + QStringLiteral(" 件。最後）");
        lines.append(head + count + QStringLiteral(" ") + last);
    }
    QString text = QStringLiteral("AI に宛てたコメントが ") + QString::number(selected.size()) +
                   QStringLiteral(" 件あります（返事待ち・作業待ち）。今の依頼に関わるものは対応して comment "
                                  "で返信する（解決にするのは、人がはっきり頼んだときだけ）。関わらないものは触らない。人どうしのコメント（asks_"
                                  "ai: false）には返事をしない:\n") +
                   lines.join(QLatin1Char('\n'));
    if (selected.size() > 12)
        text += QStringLiteral("\n- ほか ") + QString::number(selected.size() - 12) +
                QStringLiteral(" 件（read_board の comments）");
    return text;
}

} // namespace wexly::CommentTools
