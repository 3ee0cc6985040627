// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/session/Session.h"
#include "domain/session/SessionCoding.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace session_tests {

using namespace wexly;
using K = ActionRow::Kind;
using D = PermissionAsk::Decision;

namespace {

// Checks a chat message as it grows from streamed text and action rows, the items the reply is
// shown as, and the session that holds the messages, down to its stored JSON. Small builders make
// rows, permission cards and empty streaming replies; the tests add these to a message's parts in
// order and then read the joined text, the waiting state or the folded items. The storage tests
// all start from one valid JSON text and swap single pieces of it, so each refusal has one cause.
ActionRow row(K kind)
{
    return ActionRow::make(kind, QStringLiteral("行"));
}

// Each card gets a fresh id, so two cards with the same decision still differ. An empty decision
// stands for a card not answered yet.
PermissionAsk card(std::optional<D> decision)
{
    PermissionAsk ask;
    ask.id = QUuid::createUuid();
    ask.category = PermissionCategory::writeFile;
    ask.decision = decision;
    return ask;
}

// The last argument sets isStreaming; text and parts start empty, so whatever a test finds in the
// reply it has added itself.
ChatMessage reply()
{
    return ChatMessage(ChatMessage::Role::assistant, {}, {}, std::nullopt, std::nullopt, true);
}

// The part must hold text: the result of as is used without a check.
QString partText(const MessagePart& part)
{
    return part.as<GrowingText>()->toString();
}

TEST(ChatMessages, textJoinsTheLastTextPartOnly)
{
    ChatMessage message = reply();
    // Streamed text goes into the parts, and the text field stays empty to the end of the test.
    EXPECT_EQ(message.text, QString());
    EXPECT_TRUE(message.isStreaming);
    message.appendText(u"A");
    const QUuid first = message.parts[0].id;
    message.appendText(u"B");
    ASSERT_EQ(message.parts.size(), 1);
    EXPECT_EQ(message.parts[0].id, first);
    EXPECT_EQ(partText(message.parts[0]), QStringLiteral("AB"));

    // A row closes the text part before it, so C starts a new one. Even an empty text after a row
    // makes a part, which gives five: AB, row, C, row and the empty text.
    message.append(row(K::read));
    message.appendText(u"C");
    message.append(row(K::put));
    message.appendText(u"");
    ASSERT_EQ(message.parts.size(), 5);
    EXPECT_EQ(partText(message.parts[4]), QString());
    // The text parts are joined with nothing between them, and rows add nothing: AB, C and the
    // empty part give ABC.
    EXPECT_EQ(message.replyText(), QStringLiteral("ABC"));
    EXPECT_EQ(message.text, QString());
    EXPECT_EQ(reply().replyText(), QString());
}

TEST(ChatMessages, copiesKeepTheTextTheyHadWhileTheOriginalGrows)
{
    ChatMessage message = reply();
    QList<ChatMessage> snapshots;
    for (int i = 0; i < 50; ++i) {
        message.appendText(QString::number(i % 10));
        snapshots.append(message);
    }
    // Snapshot i holds i + 1 digits, so number 9 holds ten. Both the branch and the original now
    // grow past that point, and neither may write into text the other or a snapshot still shows.
    ChatMessage branch = snapshots[9];
    branch.appendText(u"!");
    message.appendText(u"?");
    EXPECT_EQ(branch.replyText(), QStringLiteral("0123456789!"));
    EXPECT_EQ(snapshots[9].replyText(), QStringLiteral("0123456789"));
    EXPECT_EQ(snapshots[49].replyText().size(), 50);
    EXPECT_TRUE(message.replyText().endsWith(u"89?"));
    EXPECT_NE(snapshots[48], snapshots[49]);
}

TEST(ChatMessages, awaitingAnAnswer)
{
    AgentQuestion open{QStringLiteral("どれ"), {}, std::nullopt};
    // An empty answer is still an answer: what counts is whether the optional holds a value, not
    // whether the string has text.
    AgentQuestion answered{QStringLiteral("どれ"), {}, QString()};
    // One open question or undecided card anywhere is enough to wait, whatever stands around it. A
    // denied card is decided, so it does not hold the reply up.
    const struct {
        QList<MessagePart::Content> parts;
        bool awaiting;
    } cases[] = {
        {{}, false},
        {{GrowingText(u"a"), open, row(K::read)}, true},
        {{card(D::deny), card(D::allow), card(D::allowAlways), answered}, false},
        {{card(D::allow), card(std::nullopt)}, true},
    };
    for (const auto& test : cases) {
        ChatMessage message = reply();
        for (const MessagePart::Content& content : test.parts)
            message.parts.append(MessagePart::make(content));
        EXPECT_EQ(message.isAwaitingAnswer(), test.awaiting);
    }
}

TEST(ChatMessages, replyItemsFoldQuietRowsAndHideAllowedCards)
{
    ChatMessage message = reply();
    message.appendText(u" \n ");
    message.append(row(K::read));
    message.append(row(K::search));
    message.append(row(K::readBoard));
    message.append(row(K::put));
    message.append(row(K::read));
    message.appendText(u"");
    message.parts.append(MessagePart::make(card(D::allow)));
    message.append(row(K::trial));
    message.parts.append(MessagePart::make(card(D::deny)));
    message.append(row(K::inspect));
    message.appendText(u"\n  結果  \n");
    message.append(row(K::error));
    message.append(row(K::undo));
    message.parts.append(MessagePart::make(AgentQuestion{QStringLiteral("q"), {}, QStringLiteral("a")}));
    message.parts.append(MessagePart::make(card(std::nullopt)));
    message.parts.append(MessagePart::make(card(D::allowAlways)));

    // The 17 parts give 10 items: the blank texts at 0 and 6 and the allowed cards at 7 and 16 are
    // not shown, rows 1 to 3 fold into one, and rows 5 and 8 fold into another.
    const QList<ReplyItem> items = message.replyItems();
    ASSERT_EQ(items.size(), 10);
    const auto& parts = message.parts;
    ASSERT_TRUE(items[0].as<ReplyItem::Quiet>());
    // A quiet group takes the id of its first part, so it keeps that id while more rows join it. A
    // row shown alone uses the id of the action row itself.
    EXPECT_EQ(items[0].id(), parts[1].id);
    EXPECT_EQ(items[0].as<ReplyItem::Quiet>()->rows.size(), 3);
    ASSERT_TRUE(items[1].as<ReplyItem::Row>());
    EXPECT_EQ(items[1].id(), parts[4].as<ActionRow>()->id);
    // Blank text and an allowed card between quiet rows keep them in one group.
    ASSERT_TRUE(items[2].as<ReplyItem::Quiet>());
    EXPECT_EQ(items[2].id(), parts[5].id);
    EXPECT_EQ(items[2].as<ReplyItem::Quiet>()->rows.size(), 2);
    ASSERT_TRUE(items[3].as<ReplyItem::Permission>());
    EXPECT_EQ(items[3].id(), parts[9].id);
    ASSERT_TRUE(items[4].as<ReplyItem::Quiet>());
    ASSERT_TRUE(items[5].as<ReplyItem::Text>());
    // Only the shown item is trimmed; the reply's own text keeps its white space.
    EXPECT_EQ(items[5].as<ReplyItem::Text>()->text, QStringLiteral("結果"));
    EXPECT_TRUE(message.replyText().contains(u"\n  結果  \n"));
    EXPECT_EQ(items[6].as<ReplyItem::Row>()->row.kind, K::error);
    EXPECT_EQ(items[7].as<ReplyItem::Row>()->row.kind, K::undo);
    EXPECT_TRUE(items[8].as<ReplyItem::Question>());
    EXPECT_TRUE(items[9].as<ReplyItem::Permission>());

    // A further quiet row at the end keeps every earlier id.
    message.append(row(K::read));
    // The undecided card at part 15 ends the earlier group, so the new row opens an eleventh item
    // instead of joining one.
    const QList<ReplyItem> later = message.replyItems();
    ASSERT_EQ(later.size(), 11);
    for (qsizetype i = 0; i < items.size(); ++i)
        EXPECT_EQ(later[i].id(), items[i].id());

    ChatMessage blank = reply();
    blank.appendText(u"  \n\t ");
    EXPECT_TRUE(blank.replyItems().isEmpty());
    EXPECT_TRUE(reply().replyItems().isEmpty());
}

TEST(Sessions, newValuesEqualityAndHash)
{
    const Session session(Session::Kind::agent, QStringLiteral("名前"), std::nullopt);
    EXPECT_FALSE(session.id.isNull());
    EXPECT_EQ(session.state, SessionState::idle);
    EXPECT_TRUE(session.messages.isEmpty());
    EXPECT_EQ(session.unseenPlacements, 0);

    Session a = session;
    ChatMessage user(ChatMessage::Role::user, QStringLiteral("頼み"), {QStringLiteral("chip")}, QStringLiteral("b"),
                     std::nullopt, false);
    a.messages.append(user);
    Session b = a;
    // Only a message's text changes here. Equality sees it but the hash does not, which is
    // allowed, since only equal values must hash alike; the state does go into the hash.
    b.messages[0].text = QStringLiteral("別の頼み");
    EXPECT_NE(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.state = SessionState::done;
    EXPECT_NE(qHash(a), qHash(b));
}

// Written just as the encoder writes it, with compact keys in order, upper-case ids and dates as
// numbers of seconds, because a test compares the bytes. The optional boardID and model are left
// out.
const char* const storedSession =
    R"({"id":"0000000A-0000-4000-8000-000000000001","kind":"agent","name":"会話","state":"done","messages":[)"
    R"({"id":"0000000A-0000-4000-8000-000000000002","role":"assistant","text":"","contextChips":[],"parts":[],)"
    R"("activityIDs":[],"fileChanges":[],"date":1.5,"isStreaming":false}],"createdAt":0.25,"unseenPlacements":3})";

// Works on a copy and replaces every occurrence. A piece that is not found leaves the text valid,
// so it must be spelled exactly as in the stored session.
QByteArray withReplaced(const char* from, const char* to)
{
    return QByteArray(storedSession).replace(from, to);
}

TEST(Sessions, storedFormRequiredAndOptionalKeys)
{
    const auto session = decodeJSONText<Session>(storedSession, DateRule::secondsSince2001);
    ASSERT_TRUE(session.hasValue()) << session.error().detail().toStdString();
    EXPECT_FALSE(session->boardID.has_value());
    EXPECT_FALSE(session->messages[0].model.has_value());
    EXPECT_EQ(session->unseenPlacements, 3);
    EXPECT_EQ(*storedText(*session), QByteArray(storedSession));

    // For an optional key, null reads the same as a missing key; the required unseenPlacements
    // refuses null below.
    const auto nullModel = decodeJSONText<Session>(withReplaced(R"("role":"assistant")", R"("role":"assistant","model":null)"));
    ASSERT_TRUE(nullModel.hasValue());
    EXPECT_FALSE(nullModel->messages[0].model.has_value());
    EXPECT_TRUE(decodeJSONText<Session>(withReplaced(R"("kind":"agent")", R"("kind":"shell")")).hasValue());
    EXPECT_TRUE(decodeJSONText<Session>(withReplaced(R"("role":"assistant")", R"("role":"system")")).hasValue());
    // Ids are read in lower case too, though they are written in upper case.
    EXPECT_TRUE(decodeJSONText<Session>(withReplaced(R"("id":"0000000A-0000-4000-8000-000000000001")",
                                                     R"("id":"0000000a-0000-4000-8000-000000000001")"))
                    .hasValue());

    // Each row breaks one thing: a required key is gone, a name is unknown or differs in case, a
    // value has the wrong type, an id stands in braces, or a part's content has no key.
    const struct {
        const char* from;
        const char* to;
    } broken[] = {
        {R"(,"unseenPlacements":3)", ""},
        {R"(,"isStreaming":false)", ""},
        {R"("contextChips":[],)", ""},
        {R"("activityIDs":[],)", ""},
        {R"("fileChanges":[],)", ""},
        {R"("kind":"agent")", R"("kind":"Agent")"},
        {R"("state":"done")", R"("state":"finished")"},
        {R"("role":"assistant")", R"("role":"bot")"},
        {R"("createdAt":0.25)", R"("createdAt":"0.25")"},
        {R"("unseenPlacements":3)", R"("unseenPlacements":3.5)"},
        {R"("unseenPlacements":3)", R"("unseenPlacements":null)"},
        {R"("name":"会話")", R"("name":1)"},
        {R"("id":"0000000A-0000-4000-8000-000000000001")", R"("id":"{0000000A-0000-4000-8000-000000000001}")"},
        {R"("parts":[])", R"("parts":[{"id":"0000000A-0000-4000-8000-000000000003","content":{}}])"},
    };
    for (const auto& test : broken)
        EXPECT_FALSE(decodeJSONText<Session>(withReplaced(test.from, test.to)).hasValue()) << test.from << " " << test.to;

    const Session fresh(Session::Kind::agent, QStringLiteral("n"), std::nullopt);
    Session withMessage = fresh;
    withMessage.messages.append(ChatMessage(ChatMessage::Role::user, QStringLiteral("t"), {}, std::nullopt,
                                            std::nullopt, false));
    const QByteArray text = *storedText(withMessage);
    // Unset optionals leave no key at all, not a null. The name "n" and text "t" are too short to
    // contain one of these words by chance.
    for (const char* key : {"boardID", "model", "starterBadge", "starterSymbol"})
        EXPECT_FALSE(text.contains(key)) << key;
}

TEST(Sessions, contentObjectsNeedExactlyOneCaseKey)
{
    const auto content = [](const char* text) { return decodeJSONText<MessagePart::Content>(text); };
    const char* const oneKey = "Invalid number of keys found, expected one.";
    // Two known keys and no key at all fail with the same message.
    for (const char* text : {R"({"text":{"_0":"a"},"action":{"_0":{}}})", R"({})"}) {
        const auto read = content(text);
        ASSERT_FALSE(read.hasValue()) << text;
        EXPECT_EQ(read.error().message(), QString::fromUtf8(oneKey)) << text;
    }
    // One key of a kind not known here: the part is kept as written, of an unknown kind.
    const auto later = content(R"({"other":{"_0":"a"}})");
    ASSERT_TRUE(later.hasValue());
    ASSERT_TRUE(std::holds_alternative<UnknownPart>(*later));
    EXPECT_EQ(std::get<UnknownPart>(*later).kind, QStringLiteral("other"));
    // A key not known here does not count beside a known one, and extra keys inside the case are
    // ignored, so this reads as plain text "a".
    const auto text = content(R"({"text":{"_0":"a","x":1},"other":2})");
    ASSERT_TRUE(text.hasValue());
    EXPECT_EQ(std::get<GrowingText>(*text), QStringView(u"a"));
    // The value under "_0" must be there and be a string, inside an object; a bare string or an
    // array is refused.
    EXPECT_FALSE(content(R"({"text":{}})").hasValue());
    EXPECT_FALSE(content(R"({"text":{"_0":null}})").hasValue());
    EXPECT_FALSE(content(R"({"text":"a"})").hasValue());
    EXPECT_FALSE(content(R"([])").hasValue());
}

} // namespace

} // namespace session_tests
