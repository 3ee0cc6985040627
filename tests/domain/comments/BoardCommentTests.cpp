// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/comments/BoardComment.h"
#include "domain/json/JSONCoding.h"
#include "domain/json/JSONValue.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_comment_tests {

using namespace wexly;

namespace {

// Checks comment threads pinned to a board: their JSON form, their reading errors, the questions
// asked of a thread's state, the place of its pin, and equality with hashing. thread() gives an
// open thread with one message from a person, and message() makes further ones; each test changes
// such a thread field by field and looks at the result. Times are small counts of seconds from the
// start of 2001, which keeps expected dates easy to work out. Optional fields matter throughout,
// because unset differs from set to false or empty.
const QUuid session = QUuid::fromString(QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"));
const QUuid nodeA = QUuid::fromString(QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001"));
const QUuid nodeB = QUuid::fromString(QStringLiteral("BBBBBBBB-0000-0000-0000-000000000002"));

// Each call draws a random id, so two messages with the same author, text and time are still not
// equal.
BoardComment::Message message(Author author, const char* text, double at)
{
    return {QUuid::createUuid(), std::move(author), QString::fromUtf8(text), Date{at}};
}

const Author person = Author::human(QStringLiteral("佐藤"));
// This reads session while it is being initialised. Objects in one source unit are initialised in
// the order of their definitions, so it has to stay below session.
const Author agent = Author::agent(session, QStringLiteral("AI"));

// The creation time 100 and the message time 200 differ, so a test can tell which of them
// lastActivity() returned. The optional fields stay unset. As ids are random, a test that needs
// two equal threads must copy one and not call this twice.
BoardComment thread()
{
    BoardComment comment;
    comment.id = QUuid::createUuid();
    comment.point = {5, 6};
    comment.createdAt = Date{100};
    comment.messages = {message(person, "これは何？", 200)};
    return comment;
}

} // namespace

TEST(BoardComment, RoundTripsThroughJSON)
{
    BoardComment minimal = thread();
    BoardComment full = thread();
    full.target = nodeA;
    full.anchor = {0.25, 0.5};
    full.messages.append(message(agent, "答え", 300));
    full.resolved = BoardComment::Resolution{person, Date{400}};
    full.asksAI = true;
    full.work = QStringLiteral("表を作る");
    // false and the empty list below are chosen because a writer that skips such values would lose
    // them, and the thread read back would no longer be equal.
    full.handedOff = false;
    full.additionalTargets = QList<QUuid>{};
    full.intent = CommentIntent::task;
    full.sessionID = session;
    BoardComment empty = thread();
    empty.messages.clear();

    for (const BoardComment& comment : {minimal, full, empty}) {
        // The times used are whole seconds, so the rule that writes seconds loses nothing and both
        // rules can return an equal comment.
        for (DateRule rule : {DateRule::iso8601Seconds, DateRule::secondsSince2001}) {
            const JSONValue json = encodeJSON(comment, rule);
            const auto back = decodeJSONText<BoardComment>(*json.encoded(true), rule);
            // An ASSERT is needed, since the lines below dereference the result.
            ASSERT_TRUE(back.hasValue()) << qPrintable(back.error().detail());
            EXPECT_EQ(*back, comment);
            // Equal comments must hash alike under the same seed. The next check encodes the
            // decoded comment once more, which shows that a second save does not change the JSON.
            EXPECT_EQ(qHash(*back, 1), qHash(comment, 1));
            EXPECT_EQ(encodeJSON(*back, rule), json);
        }
    }
    // Unset optional fields are left out of the object, not written as null, so five keys remain.
    EXPECT_EQ(encodeJSON(minimal).object().keys(),
              (QStringList{"anchor", "createdAt", "id", "messages", "point"}));
    // The 5 keys of the minimal comment plus the 8 optional fields set above: target, resolved,
    // asksAI, work, handedOff, additionalTargets, intent and sessionID.
    EXPECT_EQ(encodeJSON(full).object().keys().size(), 13);
    const QString text = encodeJSON(full).encodedString();
    EXPECT_TRUE(text.contains(QStringLiteral(R"("additionalTargets":[])"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral(R"("anchor":[0.25,0.5])")));
    EXPECT_TRUE(text.contains(QStringLiteral(R"("intent":"task")")));
    EXPECT_TRUE(text.contains(QStringLiteral(R"("target":"AAAAAAAA-0000-0000-0000-000000000001")")));
    // Without a rule argument dates are written as ISO 8601 text. 100 seconds after the start of
    // 2001 is 00:01:40, and the 400 of the resolution is 00:06:40.
    EXPECT_TRUE(text.contains(QStringLiteral(R"("createdAt":"2001-01-01T00:01:40Z")")));
    EXPECT_TRUE(text.contains(QStringLiteral(R"("resolved":{"at":"2001-01-01T00:06:40Z","by":{"human":{"name":"佐藤"}}})")));
}

TEST(BoardComment, ReadingTable)
{
    const char* message = R"({"id": "AAAAAAAA-0000-0000-0000-000000000001", "author": {"human": {"name": "A"}}, "text": "t", "at": "2025-01-01T00:00:00Z"})";
    // rest is placed after the messages array, so it has to begin with a comma or be empty.
    // Passing both texts to one arg() call replaces %1 and %2 in a single pass, so a percent sign
    // in the first text is not taken for a place marker.
    const auto comment = [&](const char* rest) {
        return QStringLiteral(R"({"id": "BBBBBBBB-0000-0000-0000-000000000002", "anchor": [1, 0], "point": [3, 4], "messages": [%1]%2})")
            .arg(QString::fromUtf8(message), QString::fromUtf8(rest));
    };
    // path names the spot of the failure, with keys and array indexes joined by dots; it is empty
    // where reading succeeds. An array of the wrong length fails at "anchor" itself, a wrong
    // element at "anchor.1". A missing key is reported under its own name, as in "resolved.by".
    // Null in an optional field and unknown keys are accepted. createdAt as a number fails because
    // the default rule expects text.
    const struct {
        QString json;
        bool ok;
        const char* path;
    } cases[] = {
        {comment(R"(, "createdAt": "2025-01-01T00:00:00Z")"), true, ""},
        {comment(R"(, "createdAt": "2025-01-01T00:00:00Z", "work": null, "asksAI": null, "sessionID": null, "other": 1)"), true, ""},
        {comment(""), false, "createdAt"},
        {comment(R"(, "createdAt": "2025-01-01T00:00:00Z", "intent": "chat")"), false, "intent"},
        {comment(R"(, "createdAt": "2025-01-01T00:00:00Z", "intent": "Task")"), false, "intent"},
        {comment(R"(, "createdAt": "2025-01-01T00:00:00Z", "asksAI": "yes")"), false, "asksAI"},
        {comment(R"(, "createdAt": "2025-01-01T00:00:00Z", "target": "node-1")"), false, "target"},
        {comment(R"(, "createdAt": "2025-01-01T00:00:00Z", "additionalTargets": ["x"])"), false, "additionalTargets.0"},
        {comment(R"(, "createdAt": "2025-01-01T00:00:00Z", "resolved": {"at": "2025-01-01T00:00:00Z"})"), false, "resolved.by"},
        {comment(R"(, "createdAt": 5)"), false, "createdAt"},
        {QStringLiteral(R"({"id": "BBBBBBBB-0000-0000-0000-000000000002", "anchor": [1], "point": [3, 4], "messages": [], "createdAt": "2025-01-01T00:00:00Z"})"), false, "anchor"},
        {QStringLiteral(R"({"id": "BBBBBBBB-0000-0000-0000-000000000002", "anchor": [1, "0"], "point": [3, 4], "messages": [], "createdAt": "2025-01-01T00:00:00Z"})"), false, "anchor.1"},
        {QStringLiteral(R"({"id": "BBBBBBBB-0000-0000-0000-000000000002", "anchor": {"x": 1, "y": 0}, "point": [3, 4], "messages": [], "createdAt": "2025-01-01T00:00:00Z"})"), false, "anchor"},
        {QStringLiteral(R"({"id": "BBBBBBBB-0000-0000-0000-000000000002", "anchor": [1, 0], "point": [3, 4], "messages": [{"id": "AAAAAAAA-0000-0000-0000-000000000001", "author": {"human": {"name": "A"}}, "text": "t"}], "createdAt": "2025-01-01T00:00:00Z"})"), false, "messages.0.at"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.json));
        const auto result = decodeJSONText<BoardComment>(c.json.toUtf8());
        // The test stops here on a mismatch, because the next step reads error(), which exists
        // just for a failed result.
        ASSERT_EQ(result.hasValue(), c.ok) << (result ? "" : qPrintable(result.error().detail()));
        if (!c.ok) {
            EXPECT_EQ(result.error().codingPath.join(u'.'), QString::fromUtf8(c.path));
        }
    }
    const auto read = decodeJSONText<BoardComment>(comment(R"(, "createdAt": "2025-01-01T00:00:00Z")").toUtf8());
    EXPECT_FALSE(read->work);
    // An absent asksAI stays unset and does not turn into false.
    EXPECT_FALSE(read->asksAI);
    EXPECT_FALSE(read->sessionID);
    EXPECT_EQ(read->point, (Point{3, 4}));
}

TEST(BoardComment, Queries)
{
    BoardComment empty = thread();
    empty.messages.clear();
    // The flag is set on purpose: without a message there is nothing to answer, so awaitsAI() is
    // false all the same.
    empty.asksAI = true;
    EXPECT_FALSE(empty.author());
    EXPECT_EQ(empty.text(), QString());
    EXPECT_TRUE(empty.replies().isEmpty());
    // With no message to take a time from, the creation time is used.
    EXPECT_EQ(empty.lastActivity(), Date{100});
    EXPECT_FALSE(empty.awaitsAI());

    BoardComment c = thread();
    EXPECT_EQ(c.author(), person);
    EXPECT_EQ(c.text(), QStringLiteral("これは何？"));
    EXPECT_TRUE(c.replies().isEmpty());
    EXPECT_EQ(c.lastActivity(), Date{200});
    EXPECT_FALSE(c.awaitsAI()); // not asking
    c.asksAI = false;
    EXPECT_FALSE(c.awaitsAI());
    c.asksAI = true;
    EXPECT_TRUE(c.awaitsAI());
    c.messages.append(message(agent, "答え", 300));
    // The author of the last message decides: once the agent has answered, nothing is awaited,
    // until the person writes again at 400. The first message is the question itself, so replies()
    // holds the later ones.
    EXPECT_FALSE(c.awaitsAI());
    EXPECT_EQ(c.replies().size(), 1);
    EXPECT_EQ(c.lastActivity(), Date{300});
    c.messages.append(message(person, "もう一つ", 400));
    EXPECT_TRUE(c.awaitsAI());

    c.intent = CommentIntent::task;
    c.handedOff = true;
    EXPECT_TRUE(c.awaitsAI()); // handed off but no session yet
    c.sessionID = session;
    EXPECT_FALSE(c.awaitsAI());
    // handedOff and sessionID are still set here, and the comment waits again. Both thus hold back
    // a reply for a task, not for a question.
    c.intent = CommentIntent::question;
    EXPECT_TRUE(c.awaitsAI());

    c.work = QStringLiteral("作業");
    EXPECT_TRUE(c.awaitsWork());
    // Resolving ends both kinds of waiting, although asksAI and work keep their values.
    c.resolved = BoardComment::Resolution{person, Date{500}};
    EXPECT_TRUE(c.isResolved());
    EXPECT_FALSE(c.awaitsAI());
    EXPECT_FALSE(c.awaitsWork());
}

TEST(BoardComment, TargetsAndPlacement)
{
    BoardComment c = thread();
    EXPECT_TRUE(c.targetIDs().isEmpty());
    // The list holds nodeB twice, and the result keeps its first place. Once target is set it
    // comes first and is not repeated from the list: {A} followed by {B, A, B} gives {A, B}.
    c.additionalTargets = QList<QUuid>{nodeB, nodeA, nodeB};
    EXPECT_EQ(c.targetIDs(), (QList<QUuid>{nodeB, nodeA}));
    c.target = nodeA;
    EXPECT_EQ(c.targetIDs(), (QList<QUuid>{nodeA, nodeB}));

    const Rect frame(10, 20, 100, 50);
    // The untouched anchor is (1, 0), the top right corner: 10 + 1 * 100 = 110 and 20 + 0 * 50 =
    // 20. With no frame to measure from, the stored point is used.
    EXPECT_EQ(c.location(frame), (Point{110, 20}));
    EXPECT_EQ(c.location(std::nullopt), (Point{5, 6}));
    // Anchors off the element, from a file or an agent, keep the pin on its edge.
    const struct {
        Point anchor;
        Point location;
    } offTheElement[] = {{{1.5, -1}, {110, 20}},
                         {{-3, 0.5}, {10, 45}},
                         {{1e300, 1e300}, {110, 70}},
                         {{std::nan(""), std::numeric_limits<double>::infinity()}, {110, 20}}};
    // Finite anchors are limited to the range 0 to 1: (-3, 0.5) becomes (0, 0.5), which is 10 and
    // 20 + 0.5 * 50 = 45. Values that are not finite go to the default corner. An infinite y
    // limited to 1 would give 70, but the expected y is 20.
    for (const auto& off : offTheElement) {
        c.anchor = off.anchor;
        EXPECT_EQ(c.location(frame), off.location) << off.anchor.x << ", " << off.anchor.y;
    }
    c.target.reset();
    // Without a target the frame is ignored and the pin stays at its own point.
    EXPECT_EQ(c.location(frame), (Point{5, 6}));

    // This reverses location(): (60 - 10) / 100 and (45 - 20) / 50 give (0.5, 0.5). Points outside
    // the frame are limited to its edge, so (0, 0) gives (0, 0) and not (-0.1, -0.4).
    EXPECT_EQ(BoardComment::anchorFor({0, 0}, frame), (Point{0, 0}));
    EXPECT_EQ(BoardComment::anchorFor({60, 45}, frame), (Point{0.5, 0.5}));
    EXPECT_EQ(BoardComment::anchorFor({500, 500}, frame), (Point{1, 1}));
    // A frame without width or height would mean a division by zero, so the whole anchor becomes
    // the default corner. Even the y that could be computed here, 0.5, is not used.
    EXPECT_EQ(BoardComment::anchorFor({60, 45}, Rect(10, 20, 0, 50)), (Point{1, 0}));
    EXPECT_EQ(BoardComment::anchorFor({60, 45}, Rect(10, 20, 100, 0)), (Point{1, 0}));

    const BoardComment fresh = BoardComment::create({1, 2});
    EXPECT_EQ(fresh.anchor, (Point{1, 0}));
    EXPECT_FALSE(fresh.id.isNull());
}

TEST(BoardComment, IntentsAndEquality)
{
    EXPECT_EQ(label(CommentIntent::comment), QStringLiteral("コメント"));
    EXPECT_EQ(label(CommentIntent::question), QStringLiteral("AI に質問"));
    EXPECT_EQ(label(CommentIntent::task), QStringLiteral("AI に依頼"));
    EXPECT_EQ(toString(CommentIntent::question), QStringLiteral("question"));

    // b is a copy, so it has the same random ids and each difference below comes from the one
    // field that was changed.
    const BoardComment a = thread();
    BoardComment b = a;
    b.asksAI = false; // absent and false differ
    EXPECT_NE(a, b);
    // Hashes of unequal values may collide in general; this check shows that the field takes part
    // in the hash.
    EXPECT_NE(qHash(a, 0), qHash(b, 0));
    b = a;
    // A null string still counts as a set value, so it differs from no work at all.
    b.work = QString();
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a, 0), qHash(b, 0));
    b = a;
    b.additionalTargets = QList<QUuid>{};
    EXPECT_NE(a, b);
}

} // namespace board_comment_tests
