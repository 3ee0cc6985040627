// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardLink.h"

#include "BoardTestSupport.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_link_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Checks the text form of links to board nodes, in both directions, and the display names that a
// board gives its nodes. The link tests share the two ids below and theLink, which is spelled out
// in full rather than built with BoardLink::uri, so an error in that function can't hide in the
// expected value. The name tests build their own boards through nodeWith and compare the Japanese
// names literally. No test changes shared state, so they can run in any order.
const QUuid boardID = QUuid::fromString(QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"));
const QUuid nodeID = QUuid::fromString(QStringLiteral("FEDCBA98-7654-4321-8FED-CBA987654321"));
const QString theLink = QStringLiteral("wexly://board/0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9/node/"
                                    "FEDCBA98-7654-4321-8FED-CBA987654321");

// The given props replace the whole object that makeNode left in the node, so a test sees exactly
// the keys it lists and an empty list means no props at all.
BoardNode nodeWith(QUuid id, NodeKind kind, std::initializer_list<JSONObject::Member> props)
{
    BoardNode node = makeNode(id, kind);
    node.props = JSONObject(props);
    return node;
}

} // namespace

TEST(BoardLink, UriAndMentions)
{
    EXPECT_EQ(BoardLink::uri(boardID, nodeID), theLink);
    EXPECT_EQ(BoardLink::uri(boardID, nodeID).size(), 92);
    EXPECT_EQ(BoardLink::mention(theLink), QStringLiteral("@wexly:") + theLink);
    EXPECT_EQ(BoardLink::mentions(boardID, {}), QString());
    // One space separates the mentions, with none at either end. The board's own id stands in as a
    // node id here, since the text is made from ids alone and no board is looked up.
    EXPECT_EQ(BoardLink::mentions(boardID, {nodeID, boardID}),
              QStringLiteral("@wexly:") + theLink + QStringLiteral(" @wexly:") + BoardLink::uri(boardID, boardID));
}

TEST(BoardLink, ParseTable)
{
    // The board id comes first and the node id second; two different ids make a swapped pair fail.
    const std::pair<QUuid, QUuid> ids{boardID, nodeID};
    const QString tail = QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9/node/FEDCBA98-7654-4321-8FED-CBA987654321");
    // Outer white space, the ideographic space included, and one "@wexly:" prefix may surround a
    // link, and empty path segments are skipped. The fixed words must match in lower case, while
    // the hex digits may have either case, which is why the lowered link still parses. Ids must be
    // complete and bare: QUuid::fromString would accept the braced form, but a link must not.
    const struct {
        QString text;
        bool parses;
    } cases[] = {
        {theLink, true},
        {QStringLiteral("  \n") + theLink + QStringLiteral("\t\u3000"), true},
        {QStringLiteral("@wexly:") + theLink, true},
        {QStringLiteral(" @wexly:") + theLink + QStringLiteral("\r\n"), true},
        {theLink.toLower(), true},
        {QStringLiteral("wexly://board//") + QString(tail).replace(QStringLiteral("/node/"), QStringLiteral("//node/")),
         true},
        {theLink + QStringLiteral("/"), true},
        {QStringLiteral("@wexly://") + tail, false}, // the theLink's scheme is missing after the mention's
        {QStringLiteral("@wexly:board/") + tail, false},
        {QStringLiteral("Wexly://board/") + tail, false},
        {QStringLiteral("wexly://Board/") + tail, false},
        {QString(theLink).replace(QStringLiteral("/node/"), QStringLiteral("/Node/")), false},
        {theLink + QStringLiteral("/extra"), false},
        {QStringLiteral("wexly://board/0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9/node/FEDCBA98"), false},
        {QStringLiteral("wexly://board/{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}/node/FEDCBA98-7654-4321-8FED-CBA987654321"),
         false},
        {QStringLiteral("text before ") + theLink, false},
        {QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto parsed = BoardLink::parse(c.text);
        EXPECT_EQ(parsed.has_value(), c.parses);
        // The ids are compared when a result exists and was expected; a text that parses against
        // expectation is already reported by the check above.
        if (parsed && c.parses) {
            EXPECT_EQ(*parsed, ids);
        }
    }
}

TEST(BoardNames, DisplayNames)
{
    // Sixteen characters is the longest name shown whole, so this string sits on the limit and one
    // more letter crosses it.
    const QString sixteen = QStringLiteral("0123456789abcdef");
    const Board board = makeBoard({
        nodeWith(uid(1), NodeKind::note, {{"title", "題名"}, {"text", "本文"}}),
        nodeWith(uid(2), NodeKind::note, {{"text", "\n\n  二行目の言葉  \n三行目"}}),
        nodeWith(uid(3), NodeKind::fileCard, {{"path", "docs/notes/plan.md"}}),
        nodeWith(uid(4), NodeKind::fileCard, {{"path", "docs/notes/"}}),
        nodeWith(uid(5), NodeKind::note, {}),
        nodeWith(uid(6), NodeKind::note, {{"title", sixteen}}),
        nodeWith(uid(7), NodeKind::note, {{"title", sixteen + QStringLiteral("g")}}),
        nodeWith(uid(8), NodeKind::note, {{"title", "   "}, {"text", "本文"}}),
        nodeWith(uid(9), NodeKind::note, {{"title", 42}, {"text", "数ではない題名"}}),
        // Sixteen user-perceived characters, each an e with a combining accent.
        nodeWith(uid(10), NodeKind::note, {{"title", QString(QStringLiteral("e\u0301")).repeated(17)}}),
        nodeWith(uid(11), NodeKind::note, {{"text", "a\r\nb"}}),
        nodeWith(uid(12), NodeKind::shape, {}),
        nodeWith(uid(13), NodeKind::box, {}),
        nodeWith(uid(14), NodeKind::note, {{"title", "\u3000全角の空白\t"}}),
    });
    // A title wins over the text.
    EXPECT_EQ(board.displayName(uid(1)), QStringLiteral("題名"));
    // Without a title the first line of the text that isn't blank is used, with its outer spaces
    // removed; the two leading line breaks give no empty name.
    EXPECT_EQ(board.displayName(uid(2)), QStringLiteral("二行目の言葉"));
    EXPECT_EQ(board.displayName(uid(3)), QStringLiteral("plan.md"));
    // The trailing slash doesn't count as an empty last component, so the folder's name is found.
    EXPECT_EQ(board.displayName(uid(4)), QStringLiteral("notes"));
    EXPECT_EQ(board.displayName(uid(5)), QStringLiteral("付箋"));
    EXPECT_EQ(board.displayName(uid(6)), sixteen);
    // 17 characters are cut to 15 plus the ellipsis, which brings the result back to 16.
    EXPECT_EQ(board.displayName(uid(7)), sixteen.left(15) + QStringLiteral("…"));
    // A title of spaces still counts as a title, so the text is not used in its place and trimming
    // leaves nothing.
    EXPECT_EQ(board.displayName(uid(8)), QString()); // chosen before trimming
    // A title that isn't a string is passed over, and the text takes its place.
    EXPECT_EQ(board.displayName(uid(9)), QStringLiteral("数ではない題名"));
    // The title repeats the accented letter 17 times, which is 34 UTF-16 units. Counting units
    // would cut it after 7 letters and a half; the cut must fall after 15 whole letters.
    EXPECT_EQ(board.displayName(uid(10)), QString(QStringLiteral("e\u0301")).repeated(15) + QStringLiteral("…"));
    // A CR LF pair doesn't end the first line here, unlike the lone line feeds of node 2, so all
    // four characters stay.
    EXPECT_EQ(board.displayName(uid(11)), QStringLiteral("a\r\nb"));
    EXPECT_EQ(board.displayName(uid(12)), QStringLiteral("図形"));
    EXPECT_EQ(board.displayName(uid(13)), QStringLiteral("フレーム"));
    EXPECT_EQ(board.displayName(uid(14)), QStringLiteral("全角の空白"));
    // An id that isn't on the board gets a general word instead of an empty name.
    EXPECT_EQ(board.displayName(uid(99)), QStringLiteral("要素"));
}

TEST(BoardNames, NameLists)
{
    const Board board = makeBoard({
        nodeWith(uid(1), NodeKind::note, {{"title", "A"}}),
        nodeWith(uid(2), NodeKind::note, {{"title", "B"}}),
        nodeWith(uid(3), NodeKind::note, {{"title", "C"}}),
    });
    const QString unit = QStringLiteral("件");
    // Ids 4 and 5 have no node on this board; they are there to be counted.
    const QList<QUuid> five{uid(1), uid(2), uid(3), uid(4), uid(5)};
    // The rest is counted from the ids passed in, 5 - 2 = 3, whether or not they have nodes.
    EXPECT_EQ(board.names(five, 2, unit), QStringLiteral("「A」「B」ほか 3 件"));
    // As many ids as the limit leaves no rest, so the closing count is dropped.
    EXPECT_EQ(board.names({uid(1), uid(2)}, 2, unit), QStringLiteral("「A」「B」"));
    EXPECT_EQ(board.names({uid(3)}, 2, unit), QStringLiteral("「C」"));
    // A limit of 0 shows no names and counts the whole list.
    EXPECT_EQ(board.names(five, 0, unit), QStringLiteral("ほか 5 件"));
    EXPECT_EQ(board.names({}, 0, unit), QString());
    EXPECT_EQ(board.names({uid(9)}, 2, unit), QStringLiteral("「要素」"));
}

} // namespace board_link_tests
