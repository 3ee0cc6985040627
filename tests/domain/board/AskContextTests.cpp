// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardTestSupport.h"

#include "domain/board/AskContext.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace ask_context_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Takes the node by value and returns the changed copy, so calls can be nested inside the board's
// node list.
BoardNode titled(BoardNode node, const char* title)
{
    node.props.insert(QStringLiteral("title"), QString::fromUtf8(title));
    return node;
}

// The parent is optional; without one the ask stands directly on the board.
BoardNode ask(unsigned id, NodeKind kind, std::optional<QUuid> parent, const char* text)
{
    BoardNode node = makeNode(uid(id), kind, parent);
    node.props.insert(QStringLiteral("text"), QString::fromUtf8(text));
    return node;
}

} // namespace

TEST(AskContext, WhereTheAskStands)
{
    // This frame has a title but also a preset, and the context passes over it: ask 4 inside it is
    // placed in the frame around it.
    BoardNode preset = titled(makeFrame(uid(2), uid(1)), "カードの名前");
    preset.props.insert(QStringLiteral("preset"), QStringLiteral("card"));
    // Two frames that are each other's parent. Looking upwards for a title must still come to an
    // end, and then only the board is named.
    BoardNode loopA = makeFrame(uid(20), uid(21));
    BoardNode loopB = makeFrame(uid(21), uid(20));
    // The other asks cover an untitled frame, which is passed over for its titled parent, a note
    // as parent, whose title is not used, and a parent id that is not on the board.
    Board board = makeBoard({
        titled(makeFrame(uid(1)), "設計"),
        preset,
        titled(makeNode(uid(3), NodeKind::note), "付箋の題"),
        ask(4, NodeKind::question, uid(2), "どちら？"),
        ask(5, NodeKind::question, std::nullopt, "いつ？"),
        makeFrame(uid(6), uid(1)),
        ask(7, NodeKind::question, uid(6), "どこ？"),
        ask(8, NodeKind::question, uid(3), "何？"),
        ask(9, NodeKind::question, uid(99), "誰？"),
        loopA,
        loopB,
        ask(10, NodeKind::question, uid(20), "輪？"),
        ask(11, NodeKind::action, uid(1), "実行"),
    });
    board.name = QStringLiteral("計画");
    // Index 3 is ask 4, but the ages expected for asks 5 and 11 are counted from the same moment,
    // so the nodes must share one creation time.
    const Date created = board.nodes[3].createdAt;
    const Date soon{created.secondsSince2001 + 600};
    // 2700 seconds are 45 minutes. The age is shown from 1800 seconds on, so 600 and 1799 add
    // nothing, and its last word depends on whether the ask is a question or an action.
    const Date later{created.secondsSince2001 + 2700};
    const struct {
        unsigned node;
        Date now;
        const char* context;
    } cases[] = {
        {4, soon, "ボード「計画」の「設計」"},
        {5, soon, "ボード「計画」"},
        {7, soon, "ボード「計画」の「設計」"},
        {8, soon, "ボード「計画」"},
        {9, soon, "ボード「計画」"},
        {10, soon, "ボード「計画」"},
        {4, later, "ボード「計画」の「設計」・45 分前の問い"},
        {11, later, "ボード「計画」の「設計」・45 分前の提案"},
        {5, Date{created.secondsSince2001 + 1799}, "ボード「計画」"},
        {5, Date{created.secondsSince2001 + 1800}, "ボード「計画」・30 分前の問い"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.context);
        EXPECT_EQ(Asks::context(*board.node(uid(c.node)), board, c.now).toStdString(), c.context);
    }
}

TEST(AskContext, DeliveredTexts)
{
    Board board = makeBoard({
        titled(makeFrame(uid(1)), "設計"),
        ask(2, NodeKind::question, uid(1), "どちら？"),
        ask(3, NodeKind::action, uid(1), "実行"),
        ask(4, NodeKind::action, std::nullopt, ""),
    });
    board.name = QStringLiteral("計画");
    // With the present equal to the creation time no age is added, so the expected texts hold only
    // the place.
    const Date now = board.nodes[1].createdAt;
    // An answer to a question quotes the question, while one to an action names its button. The
    // button is left out when the answer repeats its label or when the label is empty.
    const struct {
        unsigned node;
        const char* answer;
        const char* text;
    } cases[] = {
        {2, "A案", "問い「どちら？」への答え：A案（ボード「計画」の「設計」）"},
        {3, "テストを走らせて", "テストを走らせて（ボタン「実行」・ボード「計画」の「設計」）"},
        {3, "実行", "実行（ボード「計画」の「設計」）"},
        {4, "押した", "押した（ボード「計画」）"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Asks::deliveredText(*board.node(uid(c.node)), QString::fromUtf8(c.answer), board, now).toStdString(),
                  c.text);
    }
}

} // namespace ask_context_tests
